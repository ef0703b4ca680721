"""tests/python/test_database.py: Dataset.to_database and --output URL against a real PostgreSQL server and SQLite."""
import contextlib
import datetime
import decimal
import itertools
import json
import sqlite3
import subprocess
import sys
import threading
import time
import traceback

import pytest

import tarvo
from tarvo import DatabaseError

try:
    import psycopg
except ImportError:  # the PostgreSQL cases skip (see the postgres fixture); SQLite needs nothing
    psycopg = None

# Every value type, names that need quoting, and text that COPY and JSON must carry unchanged.
COLUMNS = {
    "id": "int:-9223372036854775808:9223372036854775807",
    "age": "age",
    "x": "float:-1000:1000:6",
    "Full Name": "full_name",
    'say "hi"; --': "choice:tab\there,back\\\\slash,quote'\",line\nbreak,ñandú ☃",
    "suffix": "suffix",  # mostly empty text
    "birthdate": "birthdate",
    "address": "address",
}
TABLE = 'People "x"; DROP TABLE y'
PG_TYPES = ["bigint", "integer", "double precision", "text", "text", "text", "date", "jsonb"]
SQLITE_TYPES = ["BIGINT", "INTEGER", "REAL", "TEXT", "TEXT", "TEXT", "DATE", "JSON"]
DATABASES = itertools.count()
DATASET = tarvo.Dataset(COLUMNS, seed=15, as_of=datetime.date(2026, 6, 1))


def expected(rows, start=0):
    return [tuple(row.values()) for row in DATASET.rows(rows, start=start)]


def pg_connect(server):
    return psycopg.connect(host=server.host, port=server.port, user=server.user,
                           password=server.password, dbname=server.dbname)


def pg_read(server, table=TABLE):
    """The table's rows in insertion order, valued as Dataset.rows gives them, and its types;
    None when there is no such table."""
    with pg_connect(server) as connection:
        name = psycopg.sql.Identifier(table).as_string(connection)
        if connection.execute("SELECT to_regclass(%s)", [name]).fetchone()[0] is None:
            return None
        types = [t for (t,) in connection.execute(
            "SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
            "to_regclass(%s) AND attnum > 0 ORDER BY attnum", [name])]
        rows = connection.execute(psycopg.sql.SQL("SELECT * FROM {} ORDER BY ctid").format(
            psycopg.sql.Identifier(table))).fetchall()
    return [tuple(v.isoformat() if isinstance(v, datetime.date) else v for v in row)
            for row in rows], types


def sqlite_read(path, table=TABLE):
    if not path.exists():
        return None
    with sqlite3.connect(path) as connection:
        info = connection.execute("SELECT * FROM pragma_table_info(?)", (table,)).fetchall()
        if not info:
            return None
        quoted = '"' + table.replace('"', '""') + '"'
        rows = connection.execute(f"SELECT * FROM {quoted} ORDER BY rowid").fetchall()
    return [row[:-1] + (json.loads(row[-1]),) for row in rows], [c[2] for c in info]


@pytest.fixture(params=["postgresql", "sqlite"])
def db(request, tmp_path):
    """(url, read, column types) for a fresh database of each kind."""
    if request.param == "sqlite":
        path = tmp_path / "people.db"
        return f"sqlite:///{path}", lambda table=TABLE: sqlite_read(path, table), SQLITE_TYPES
    server = request.getfixturevalue("postgres")
    dbname = f"t{next(DATABASES)}"
    with pg_connect(server) as connection:
        connection.autocommit = True
        connection.execute(f"CREATE DATABASE {dbname}")
    local = type(server)(server.host, server.port, server.user, server.password, dbname)
    return local.url(), lambda table=TABLE: pg_read(local, table), PG_TYPES


def test_loaded_rows_read_back_equal_with_typed_columns(db):
    url, read, types = db
    DATASET.to_database(url, TABLE, 20_000, start=7)  # more than one chunk
    assert read() == (expected(20_000, start=7), types)


def test_if_exists(db):
    url, read, types = db
    DATASET.to_database(url, TABLE, 3)
    with pytest.raises(tarvo.DatabaseError, match="already exists"):
        DATASET.to_database(url, TABLE, 5)
    DATASET.to_database(url, TABLE, 4, start=3, if_exists="append")
    assert read() == (expected(7), types)
    DATASET.to_database(url, TABLE, 2, start=100, if_exists="replace")
    assert read() == (expected(2, start=100), types)


class Stop(Exception):
    pass


def stop_after_first_chunk(done):
    if done > 16384:
        raise Stop


@pytest.mark.parametrize("if_exists", ["fail", "replace", "append"])
def test_a_failure_leaves_nothing_half_loaded(db, if_exists):
    url, read, _ = db
    if if_exists != "fail":
        DATASET.to_database(url, TABLE, 2)
    before = read()
    with pytest.raises(Stop):
        DATASET.to_database(url, TABLE, 20_000, if_exists=if_exists,
                            progress=stop_after_first_chunk)
    assert read() == before


def test_append_checks_the_column_types(postgres):
    url = postgres.url()
    with pg_connect(postgres) as connection:
        connection.execute('CREATE TABLE wrong ("id" bigint, "age" text)')
        connection.execute('CREATE TABLE fits ("n" varchar(40), "age" integer, "x" text)')
    with pytest.raises(DatabaseError, match="column 'age' is text, not integer"):
        tarvo.Dataset({"id": "int", "age": "age"}).to_database(url, "wrong", 5,
                                                               if_exists="append")
    assert pg_read(postgres, "wrong")[0] == []
    fits = tarvo.Dataset({"age": "age", "n": "full_name"}, seed=4)  # in another order, x left out
    fits.to_database(url, "fits", 5, if_exists="append")
    assert pg_read(postgres, "fits")[0] == [(r["n"], r["age"], None) for r in fits.rows(5)]


def unreachable(server):
    # A port that was free a moment ago: nothing listens there.
    import postgres_server
    return f"postgresql://{server.user}:{server.password}@127.0.0.1:{postgres_server._free_port()}/x"


# What each failure prints on the command line; the password is never among it.
FAILURES = [
    (lambda s: s.url(password="Wr0ngPassw0rd"), 1, "password authentication failed"),
    (unreachable, 1, "Connection refused"),
    (lambda s: s.url(dbname="nosuchdb"), 1, 'database "nosuchdb" does not exist'),
    (lambda s: s.url().replace(f":{s.port}/", ":99999/"), 2, "port must be a number"),
    (lambda s: s.url().replace("postgresql", "mysql"), 2, "not a database URL"),
]


@pytest.mark.parametrize("url, status, message", FAILURES)
def test_command_line_failures_say_one_line_without_the_password(postgres, tmp_path, url, status,
                                                                 message):
    url = url(postgres)
    done = run_cli("-n", "3", "--output", url, "--table", "t", cwd=tmp_path)
    assert (done.returncode, done.stdout) == (status, "")
    assert done.stderr.startswith("tarvo: error: ") and done.stderr.count("\n") == 1
    assert message in done.stderr
    for secret in (postgres.password, "Wr0ngPassw0rd"):
        assert secret not in done.stderr


def test_command_line_loads_and_refuses_an_existing_table(postgres, tmp_path):
    args = ("-n", "5", "--seed", "3", "-c", "age=age", "--output", postgres.url(),
            "--table", "cli people", "--verbose")
    done = run_cli(*args, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("Successfully loaded 5 rows into table 'cli people' at "
                                  f"postgresql://{postgres.user}:***@")
    assert postgres.password not in done.stdout + done.stderr
    want = [(row["age"],) for row in tarvo.Dataset({"age": "age"}, seed=3).rows(5)]
    assert pg_read(postgres, "cli people") == (want, ["integer"])
    again = run_cli(*args, cwd=tmp_path)
    assert (again.returncode, again.stderr.splitlines()[-1]) == (
        1, "tarvo: error: table 'cli people' already exists: pass --if-exists replace or append")
    assert run_cli(*args, "--if-exists", "append", cwd=tmp_path).returncode == 0
    assert len(pg_read(postgres, "cli people")[0]) == 10


def test_missing_driver_is_one_line(tmp_path):
    code = ("import sys; sys.modules['psycopg'] = None; import tarvo.cli; "
            "sys.exit(tarvo.cli.main(['--output', 'postgresql://u:pw@127.0.0.1/db', "
            "'--table', 't']))")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          cwd=tmp_path, check=False)
    assert (done.returncode, done.stderr) == (
        1, "tarvo: error: postgresql output needs psycopg: pip install 'psycopg[binary]'\n")


@pytest.mark.parametrize("args, message", [
    (["--output", "sqlite:///p.db"], "argument --table: required"),
    (["--output", "sqlite://p.db", "--table", "t"], "three slashes"),
    (["--output", "sqlite:///p.db", "--table", "t", "--format", "csv"], "argument --format"),
    (["--table", "t"], "argument --table: only with a database --output"),
])
def test_command_line_usage_errors(tmp_path, args, message):
    done = run_cli(*args, cwd=tmp_path)
    assert done.returncode == 2 and message in done.stderr
    assert not (tmp_path / "p.db").exists()


def run_cli(*args, cwd):
    return subprocess.run([sys.executable, "-m", "tarvo", *args], cwd=cwd, capture_output=True,
                          text=True, check=False, timeout=120)


NUL_URLS = [
    "postgresql://app:secret@127.0.0.1:1/proddb?application_name=x%00",
    "postgresql://app:secret@127.0.0.1:1/prod%00db",
    "postgresql://app:se%00cret@127.0.0.1:1/db",
    "sqlite:///people%00.db",
]


@pytest.mark.parametrize("url", NUL_URLS + ["postgresql://app:secret@127.0.0.1:1/db\0"])
def test_a_nul_in_the_url_or_a_column_name_is_refused_before_connecting(url, tmp_path):
    # libpq would end a setting at the NUL and fill the rest from PGHOST, PGUSER, ...
    with pytest.raises(ValueError, match="NUL") as caught:
        DATASET.to_database(url, "t", 1)
    assert "secret" not in str(caught.value)
    if "\0" not in url:  # a command line argument cannot hold one
        done = run_cli("-n", "1", "--output", url, "--table", "t", cwd=tmp_path)
        assert done.returncode == 2 and "NUL" in done.stderr and "secret" not in done.stderr
    for target in ("postgresql://app@127.0.0.1:1/db", f"sqlite:///{tmp_path}/n.db"):
        with pytest.raises(ValueError, match="must not hold NUL"):
            tarvo.Dataset({"a\0b": "int"}).to_database(target, "t", 1)
    assert not (tmp_path / "n.db").exists()


@pytest.mark.parametrize("url, secret", [
    ("postgresql://u:Tr0ub4dor#3@127.0.0.1:1/d", "Tr0ub4dor"),
    ("postgresql://u:Tr0ub/4dor@127.0.0.1:1/d", "Tr0ub"),
    ("postgresql://u:Tr0ub?4dor@127.0.0.1:1/d", "Tr0ub"),
    ("postgresql:/u:Tr0ub4dor@127.0.0.1:1/d", "Tr0ub4dor"),
])
def test_a_password_the_url_cannot_delimit_is_never_shown(url, secret, tmp_path):
    with pytest.raises(ValueError) as caught:
        DATASET.to_database(url, "t", 1)
    told = "".join(traceback.format_exception(caught.value))
    done = run_cli("-n", "1", "--output", url, "--table", "t", cwd=tmp_path)
    assert secret not in told + done.stdout + done.stderr


def test_a_short_password_is_masked_where_it_stands(tmp_path):
    pytest.importorskip("psycopg")
    done = run_cli("-n", "1", "--output", "postgresql://u:e@127.0.0.1:1/d", "--table", "t",
                   cwd=tmp_path)
    assert done.returncode == 1
    assert done.stderr.startswith("tarvo: error: postgresql://u:***@127.0.0.1:1/d: connection")
    assert "refused" in done.stderr and ":e@" not in done.stderr


@pytest.mark.parametrize("first_fails", [False, True])
def test_a_new_sqlite_file_made_by_another_load_meanwhile_is_loaded_and_kept(tmp_path,
                                                                            first_fails):
    url, other = f"sqlite:///{tmp_path}/new.db", tarvo.Dataset({"n": "int"}, seed=1)
    calls = []

    def meanwhile(done):  # the second load runs, start to end, inside the first one
        calls.append(done)
        if len(calls) == 1:
            other.to_database(url, "other", 10)
            if first_fails:
                raise Stop

    with pytest.raises(Stop) if first_fails else contextlib.nullcontext():
        DATASET.to_database(url, TABLE, 20_000, progress=meanwhile)
    with sqlite3.connect(tmp_path / "new.db") as connection:
        assert connection.execute('SELECT n FROM other').fetchall() == [
            (r["n"],) for r in other.rows(10)]
    assert sqlite_read(tmp_path / "new.db") == (None if first_fails else
                                                (expected(20_000), SQLITE_TYPES))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["new.db"]


# Another process's write transaction on a SQLite file, until it reads its standard input to
# the end: SQLite's locks are the operating system's, which a process never contends for with
# itself (tarvo's ADBC driver brings a SQLite of its own, blind to the sqlite3 module's locks).
HOLD_WRITE_LOCK = ("import sqlite3, sys; c = sqlite3.connect(sys.argv[1], isolation_level=None); "
                   "c.execute('BEGIN IMMEDIATE'); print('held', flush=True); sys.stdin.read(); "
                   "c.execute('COMMIT')")


@contextlib.contextmanager
def write_lock(path):
    holder = subprocess.Popen([sys.executable, "-c", HOLD_WRITE_LOCK, str(path)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline() == "held\n"
        yield
    finally:
        holder.stdin.close()
        assert holder.wait(30) == 0


@pytest.fixture(params=["adbc", "sqlite3"])
def sqlite_driver(request, monkeypatch):
    if request.param == "adbc":
        pytest.importorskip("adbc_driver_sqlite")
    else:  # as where the sqlite extra is not installed
        monkeypatch.setitem(sys.modules, "adbc_driver_sqlite.dbapi", None)


# Each appends ten rows to table "t"; a schema's table has no key that a second load would repeat.
APPENDS = {
    "dataset": lambda url: tarvo.Dataset({"n": "int"}, seed=1).to_database(
        url, "t", 10, if_exists="append"),
    "schema": lambda url: tarvo.Schema({"t": tarvo.Table({"n": "int"}, rows=10)}, seed=1)
    .to_database(url, if_exists="append"),
}


@pytest.mark.parametrize("load", APPENDS.values(), ids=APPENDS.keys())
def test_loads_started_together_into_a_new_sqlite_file_all_land(tmp_path, monkeypatch,
                                                                 sqlite_driver, load):
    from tarvo import _sqlite
    path, link, session = tmp_path / "new.db", _sqlite.os.link, _sqlite.session
    url, waiting, held = f"sqlite:///{path}", threading.Semaphore(0), contextlib.ExitStack()

    def link_while_locked(source, destination):
        # The first file to be linked is locked before it has its name, so the other two loads
        # find it locked, and stay so until both are at it.
        monkeypatch.setattr(_sqlite.os, "link", link)
        held.enter_context(write_lock(source))
        link(source, destination)

    def watched(target, file, **options):
        if not options["fresh"]:
            waiting.release()
        return session(target, file, **options)

    monkeypatch.setattr(_sqlite.os, "link", link_while_locked)
    monkeypatch.setattr(_sqlite, "session", watched)
    errors = []

    def run():
        try:
            load(url)
        except Exception as exc:  # noqa: BLE001 -- told below
            errors.append(exc)

    threads = [threading.Thread(target=run) for _ in range(3)]
    for thread in threads:
        thread.start()
    try:
        for _ in range(2):
            assert waiting.acquire(timeout=60)
        time.sleep(0.5)  # from the Python call into SQLite's attempt at the lock
    finally:
        held.close()
        for thread in threads:
            thread.join(60)
    assert errors == []
    with contextlib.closing(sqlite3.connect(path)) as connection:
        assert connection.execute("SELECT count(*) FROM t").fetchone() == (30,)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["new.db"]


@pytest.mark.parametrize("load", APPENDS.values(), ids=APPENDS.keys())
def test_a_sqlite_file_locked_past_the_wait_is_told_in_one_line(tmp_path, monkeypatch,
                                                                sqlite_driver, load):
    from tarvo import _sqlite
    monkeypatch.setattr(_sqlite, "LOCK_WAIT_SECONDS", 0.2, raising=False)
    path = tmp_path / "busy.db"
    with contextlib.closing(sqlite3.connect(path)) as connection:
        connection.execute("CREATE TABLE t (n BIGINT)")
    with write_lock(path), pytest.raises(DatabaseError) as caught:
        load(f"sqlite:///{path}")
    assert str(caught.value) == (f"sqlite:///{path}: another connection kept the file locked "
                                 "for more than 0.2 s (database is locked)")


def test_an_in_memory_sqlite_database_is_refused():
    with pytest.raises(ValueError, match="in-memory"):
        DATASET.to_database("sqlite:///:memory:", "t", 1)


@pytest.mark.parametrize("if_exists", ["fail", "append", "replace"])
def test_two_loads_creating_one_postgresql_table_take_turns(postgres, if_exists):
    url, table = postgres.url(), f"race_{if_exists}"
    second = tarvo.Dataset(COLUMNS, seed=15, as_of=datetime.date(2026, 6, 1))
    outcome = []

    def load_second():
        try:
            second.to_database(url, table, 5, start=50_000, if_exists=if_exists)
            outcome.append("loaded")
        except DatabaseError as exc:
            outcome.append(str(exc))

    def meanwhile(done):
        if done > 16384 or outcome or thread.is_alive():
            return
        thread.start()  # the first load's table exists, uncommitted: the second must wait
        with pg_connect(postgres) as watcher:
            watcher.autocommit = True  # a transaction would see one snapshot of the activity
            for _ in range(600):
                if watcher.execute("SELECT count(*) FROM pg_stat_activity WHERE "
                                   "wait_event_type = 'Lock'").fetchone()[0]:
                    return
                time.sleep(0.05)
        raise AssertionError("the second load never waited")

    thread = threading.Thread(target=load_second)
    DATASET.to_database(url, table, 20_000, if_exists=if_exists, progress=meanwhile)
    thread.join(60)
    rows = pg_read(postgres, table)[0]
    if if_exists == "fail":
        assert outcome == [f"table {table!r} already exists"] and rows == expected(20_000)
    elif if_exists == "append":
        assert outcome == ["loaded"] and rows == expected(20_000) + expected(5, start=50_000)
    else:
        assert outcome == ["loaded"] and rows == expected(5, start=50_000)


def test_a_connection_that_dies_mid_load_is_told_once(postgres, caplog):
    def kill_the_connection(done):
        with pg_connect(postgres) as killer:
            killer.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                           "application_name = 'tarvo' AND pid <> pg_backend_pid()")

    with pytest.raises(DatabaseError) as caught:
        DATASET.to_database(postgres.url(), "dies", 100_000, progress=kill_the_connection)
    assert "\n" not in str(caught.value)
    assert [r.getMessage() for r in caplog.records if r.name.startswith("psycopg")] == []


@pytest.mark.parametrize("adbc", [True, False])
def test_sqlite_loads_the_same_through_adbc_or_the_standard_library(tmp_path, monkeypatch, adbc):
    if adbc:
        pytest.importorskip("adbc_driver_sqlite")
    else:  # as where the sqlite extra is not installed
        monkeypatch.setitem(sys.modules, "adbc_driver_sqlite.dbapi", None)
    path = tmp_path / "people.db"
    DATASET.to_database(f"sqlite:///{path}", TABLE, 5000, start=3)
    DATASET.to_database(f"sqlite:///{path}", TABLE, 10, start=9000, if_exists="append")
    assert sqlite_read(path) == (expected(5000, start=3) + expected(10, start=9000), SQLITE_TYPES)
    with sqlite3.connect(path) as connection:  # the JSON text json.dumps gives, whichever path
        (text,) = connection.execute(f'SELECT address FROM "{TABLE.replace(chr(34), 2 * chr(34))}"'
                                     f" LIMIT 1").fetchone()
    assert text == json.dumps(DATASET.rows(1, start=3)[0]["address"], ensure_ascii=False)


# A text long enough for overflow pages, integers of every stored width, 0 and 1 (stored as
# constants), and rows enough for a tree of interior pages.
# Values SQLite has no type for (money, times, booleans, an address) and nulls, which both
# loading paths, by ADBC and by sqlite3, must store as the native builder does.
NATIVE = {**COLUMNS, "long": "choice:short," + "ñ" * 9000, "bit": "int:0:1", "mid": "int:-70000:70000",
          "paid": "money:0:99999;nulls=0.2", "ok": "bool", "at": "datetime:-1y:0d;nulls=0.2",
          "tm": "time", "on": "date:-1y:0d", "home": "address;nulls=0.2"}


@pytest.mark.parametrize("adbc", [True, False])
@pytest.mark.parametrize("rows", [0, 1, 20_000])
def test_a_new_sqlite_file_is_built_whole_and_as_sqlite_would_store_it(tmp_path, monkeypatch,
                                                                       rows, adbc):
    if adbc:
        pytest.importorskip("adbc_driver_sqlite")
    else:
        monkeypatch.setitem(sys.modules, "adbc_driver_sqlite.dbapi", None)
    dataset = tarvo.Dataset(NATIVE, seed=2, as_of=datetime.date(2026, 6, 1))
    built, loaded = tmp_path / "built.db", tmp_path / "loaded.db"
    dataset.to_database(f"sqlite:///{built}", TABLE, rows, start=11)
    loaded.touch()  # an existing (empty) file is loaded by SQL statements instead
    dataset.to_database(f"sqlite:///{loaded}", TABLE, rows, start=11)
    def quoted(name):
        return '"' + name.replace('"', '""') + '"'

    types = ", ".join(f"typeof({quoted(column)})" for column in NATIVE)
    with sqlite3.connect(built) as one, sqlite3.connect(loaded) as other:
        assert one.execute("PRAGMA integrity_check").fetchall() == [("ok",)]
        for query in ("SELECT type, name, tbl_name, sql FROM sqlite_schema",
                      f"SELECT rowid, *, {types} FROM {quoted(TABLE)} ORDER BY rowid"):
            assert one.execute(query).fetchall() == other.execute(query).fetchall()
        stored = one.execute(f"SELECT * FROM {quoted(TABLE)} ORDER BY rowid").fetchall()
    as_json = {list(NATIVE).index("address"), list(NATIVE).index("home")}
    assert stored == [tuple(json.dumps(v, ensure_ascii=False) if i in as_json and v is not None
                            else str(v) if isinstance(v, decimal.Decimal) else v
                            for i, v in enumerate(row.values()))
                      for row in dataset.rows(rows, start=11)]
