"""python/tarvo/_dataset.py: Dataset, a reproducible table: any row computed alone from its index."""
from __future__ import annotations

import contextlib
import datetime
import os
import secrets
import sys
from collections.abc import Callable, Iterable, Iterator, Mapping
from typing import Any, Literal, Union

from tarvo import _database, _engine, _output, _parquet
from tarvo._column import Column, ColumnDefinition, column_text, split_options
from tarvo._checks import (MAX_ROWS, DefinitionError, at_least_one, check_progress, check_range,
                           shown, thread_count, whole_number)
from tarvo._output import Target
from tarvo._progress import reporter

SEED_BITS = 128
# Rows per chunk a worker draws at once: a few MB of text, so a pipeline of a few chunks per
# thread keeps memory flat while system calls stay large.
_CHUNK_ROWS = 16384
_OVERLAP_ROWS = 8192
PROFILES = ("census", "census-1", "uniform")
Profile = Literal["census", "census-1", "uniform"]
Format = Literal["csv", "json", "jsonl", "parquet"]
IfExists = Literal["fail", "replace", "append"]
# Rows per Arrow batch: a batch of the ten benchmark columns is about 13 MB, so the few drawn
# ahead stay small; 4,096 to 262,144 rows measured alike into pyarrow and polars, and fewer
# chunks make every later operation on the table cheaper.
ARROW_BATCH_ROWS = 65_536
_AS_OF_YEARS = (1200, 9999)  # birth dates stay four-digit years
# progress=True draws the command line's bar on standard error; a callable is called instead.
ProgressOption = Union[bool, Callable[[int], object], None]


def _utc_today() -> datetime.date:
    return datetime.datetime.now(datetime.timezone.utc).date()


class Dataset:
    """A table of dummy rows fixed by its columns, seed and date.

    Row i of column c depends only on (seed, as_of, c's name and kind, i, the data release):
    not on the other columns, on how the rows are split into calls, or on threads, processes or
    machines. ``rows(n, start=s)`` therefore returns exactly rows s .. s+n-1 of the same table.
    """

    __slots__ = ("_columns", "_seed", "_as_of", "_profile", "_unique", "_ages", "_engine",
                 "_schema")

    def __init__(self, columns: Mapping[str, ColumnDefinition], *, seed: int | None = None,
                 as_of: datetime.date | None = None, profile: Profile = "census",
                 unique: Iterable[str] = (), ages: tuple[int, int] | None = None) -> None:
        self._build(columns, seed=seed, as_of=as_of, profile=profile, unique=unique, ages=ages,
                    table=None, schema=None)

    def _build(self, columns: Mapping[str, ColumnDefinition], *, seed: int | None,
               as_of: datetime.date | None, profile: Profile, unique: Iterable[str],
               ages: tuple[int, int] | None, table: Any, schema: Any) -> None:
        if not isinstance(columns, Mapping):
            raise TypeError(f"columns must be a dict of name to kind, not {type(columns).__name__}")
        pairs: list[tuple[str, str]] = []
        names: set[str] = set()
        for name, definition in columns.items():
            if not isinstance(name, str):
                raise TypeError(f"column names must be str, not {type(name).__name__}: {name!r}")
            kind = column_text(name, definition)
            if name in names:
                # A mapping whose items() repeats a name: one column to .columns, two to the
                # writers, and a pickled copy that draws other rows.
                raise DefinitionError("columns", f"column {shown(name)} is given twice")
            names.add(name)
            pairs.append((name, kind))
        if not pairs:
            # Nothing could carry the row count: a table without columns is refused by SQLite,
            # reads back from Parquet as no rows, and is refused by Arrow consumers.
            raise DefinitionError("columns", "columns: a data set needs at least one column")
        if seed is None:
            seed = secrets.randbits(SEED_BITS)
        else:
            seed = whole_number(seed, "seed")
        if as_of is None:
            as_of = _utc_today()
        elif isinstance(as_of, datetime.datetime) or not isinstance(as_of, datetime.date):
            # A datetime is a date to isinstance, but its time and zone would be silently cut.
            raise TypeError(f"as_of must be a datetime.date, not {type(as_of).__name__}")
        if not _AS_OF_YEARS[0] <= as_of.year <= _AS_OF_YEARS[1]:
            raise DefinitionError("as_of", f"as_of must be in the years {_AS_OF_YEARS[0]} to "
                                  f"{_AS_OF_YEARS[1]}, not {as_of.isoformat()}")
        if not isinstance(profile, str):
            raise TypeError(f"profile must be str, not {type(profile).__name__}")
        if profile not in PROFILES:
            raise DefinitionError("profile", f"profile must be one of "
                                  f"{', '.join(map(repr, PROFILES))}, not {shown(profile)}")
        if isinstance(unique, str) or not isinstance(unique, Iterable):
            raise TypeError("unique must be a list of column names, not "
                            f"{type(unique).__name__}")
        unique = tuple(unique)
        for name in unique:
            if not isinstance(name, str):
                raise TypeError(f"unique names columns by str, not {type(name).__name__}")
        if ages is not None:
            ages = _age_range(ages)
        # Any int names a seed: it is taken modulo 2**128, so -1 and 2**128 - 1 are one seed.
        key = seed % 2**SEED_BITS
        engine_args = (pairs, key & (2**64 - 1), key >> 64, as_of.year, as_of.month, as_of.day,
                       profile)
        try:
            self._engine = _engine.Engine(*engine_args, list(unique), ages, table)
        except ValueError as exc:
            raise DefinitionError(_at_fault(pairs, engine_args[1:], ages, table),
                                  str(exc)) from None
        self._schema = schema  # (Schema, table name) for a table of a schema
        self._columns = dict(pairs)
        self._seed = seed
        self._as_of = as_of
        self._profile = profile
        self._unique = unique
        self._ages = ages

    @classmethod
    def from_file(cls, path: str | os.PathLike[str]) -> Dataset:
        """The data set a TOML file describes (see the README's "Data set files"); a bad file is
        a ValueError naming the file, the line and the key."""
        from tarvo._dataset_file import read_dataset
        return read_dataset(path)

    def to_file(self, path: str | os.PathLike[str]) -> None:
        """Writes the definition as a TOML file that from_file reads back equal."""
        from tarvo._dataset_file import write_dataset
        write_dataset(self, path)

    @property
    def columns(self) -> dict[str, str]:
        """The columns, name to kind, in order (a copy)."""
        return dict(self._columns)

    @property
    def seed(self) -> int:
        """The seed as given, or the one drawn from the OS when none was: pass it to replay."""
        return self._seed

    @property
    def as_of(self) -> datetime.date:
        """The date that ages and birth dates count from."""
        return self._as_of

    @property
    def profile(self) -> str:
        return self._profile

    @property
    def unique(self) -> tuple[str, ...]:
        """The columns whose values never repeat across the data set's rows."""
        return self._unique

    @property
    def ages(self) -> tuple[int, int] | None:
        """The ages of the data set's people, youngest and oldest, or None for the profile's."""
        return self._ages

    def column(self, name: str) -> Column:
        """The column `name` as a Column (its kind and options)."""
        text = self._columns[name]
        kind, nulls = _split_nulls(text)
        return Column(kind, nulls=nulls)

    def rows(self, n: int, *, start: int = 0) -> list[dict[str, Any]]:
        """Rows start .. start + n - 1 as dicts, the same value types as Dummy.seed."""
        n = whole_number(n, "n")
        start = whole_number(start, "start")
        check_range(n, start)
        # Drawing on a second core while this one builds dicts pays only when there is a second
        # core to run on and more than a chunk of rows to draw.
        overlap = n > _OVERLAP_ROWS and _usable_cores() > 1
        result: list[dict[str, Any]] = self._engine.rows(start, n, overlap)
        return result

    def nullable(self) -> tuple[bool, ...]:
        """Whether each column, in order, may hold a null (it has nulls=P, or reads a column
        that has)."""
        nullable: tuple[bool, ...] = self._engine.nullable()
        return nullable

    def column_types(self) -> tuple[str, ...]:
        """What each column holds, in order: "int64", "int32", "float64", "text", "date" or
        "address"; the types a typed output (a database table, Parquet) gives the columns."""
        types: tuple[str, ...] = self._engine.column_types()
        return types

    def write(self, target: Target, rows: int, *, format: Format | None = None, start: int = 0,
              threads: int | None = None, progress: ProgressOption = None) -> None:
        """Write rows start .. start + rows - 1 to a path or a binary file object.

        Formats: csv (the bytes Dummy.save writes), json (json.dumps(rows, indent=4)), jsonl
        (one compact object per line) and parquet; by default from the path's suffix. Worker
        threads (default: every core) draw the rows without the interpreter lock; the bytes are
        the same for any number of them. A path is replaced only when the whole file is written.
        `progress`, if given, is called from this thread with the number of rows done; True
        draws the command line's progress bar on standard error instead.
        """
        rows = whole_number(rows, "rows")
        start = whole_number(start, "start")
        check_range(rows, start, "rows")
        if not _output.is_path(target):
            _output.binary_writer(target)  # a text stream is refused before its format is asked
        fmt = _output.choose_format(target, format)
        threads = thread_count(threads)
        with self._progress(progress, rows) as report:
            if _output.is_path(target):
                with _output.open_for_rows(target) as stream:  # type: ignore[arg-type]
                    if fmt == "parquet":
                        _parquet.write_parquet(self, stream, rows, start=start, threads=threads,
                                               progress=report)
                    else:
                        # A file of our own is written by descriptor, without the interpreter
                        # lock.
                        self._engine.write(stream.fileno(), fmt, start, rows, threads,
                                           _CHUNK_ROWS, report)
                return
            # A caller's file object through its write(), so that its own buffering and position
            # stay right; it may take part of a piece and say so: the rest follows.
            whole = _output.WholeWrites(target)
            if fmt == "parquet":
                _parquet.write_parquet(self, whole, rows, start=start, threads=threads,
                                       progress=report)
            else:
                self.stream_bytes(whole.write, fmt, rows, start=start, threads=threads,
                                  progress=report)

    def stream_bytes(self, write: Callable[[bytes], object], format: str, rows: int, *,
                     start: int = 0, threads: int | None = None,
                     progress: Callable[[int], object] | None = None) -> None:
        """Hands rows start .. start + rows - 1, spelled in `format` (csv, json, jsonl, or
        pgcopy: PostgreSQL's binary COPY), to `write` in row order, a piece at a time. `write`
        must take each piece whole (wrap a raw stream in tarvo's file writer first)."""
        rows = whole_number(rows, "rows")
        start = whole_number(start, "start")
        check_range(rows, start, "rows")
        check_progress(progress)
        self._engine.write(write, format, start, rows, thread_count(threads), _CHUNK_ROWS,
                           progress)

    def write_sqlite(self, fd: int, table: str, create_sql: str, rows: int, *, start: int = 0,
                     threads: int | None = None,
                     progress: Callable[[int], object] | None = None) -> None:
        """Builds a SQLite database of one table, `create_sql` naming its columns in order with
        their types (tarvo/_sql_types.py), holding rows start .. start + rows - 1 as rowids 1 ..
        rows, into `fd`: a new, empty file open for writing. ValueError if `create_sql` is too
        long for the file's first page."""
        rows = whole_number(rows, "rows")
        start = whole_number(start, "start")
        check_range(rows, start, "rows")
        check_progress(progress)
        _engine.write_sqlite(self._engine, fd, table, create_sql, start, rows,
                             thread_count(threads), _CHUNK_ROWS, progress)

    def to_database(self, url: str, table: str, rows: int, *, start: int = 0,
                    if_exists: IfExists = "fail", threads: int | None = None,
                    progress: ProgressOption = None) -> None:
        """Load rows start .. start + rows - 1 into `table` of a PostgreSQL or SQLite database.

        url: postgresql://user:password@host:port/dbname (needs psycopg: pip install 'psycopg[binary]') or
        sqlite:///path.db (the standard sqlite3 module). The table gets typed columns (bigint,
        integer for age, double precision, text, date for birthdate, jsonb or JSON text for
        address) unless if_exists is "append" and it is there; "fail" refuses an existing table,
        "replace" drops it. All rows go in one transaction: on any failure nothing is left
        loaded, and tarvo.DatabaseError says why in one line without the URL's password.
        """
        table = _database.check_table(table)
        checked_if_exists = _database.check_if_exists(if_exists)
        rows = whole_number(rows, "rows")
        start = whole_number(start, "start")
        check_range(rows, start, "rows")
        threads = thread_count(threads)
        target = _database.parse_url(url)
        _database.check_name(target.dialect, table, "table")
        for name in self._columns:
            _database.check_name(target.dialect, name, "column")
        with self._progress(progress, rows) as report:
            # Each driver module is imported when its database is asked for.
            if target.dialect == "sqlite":
                from tarvo._sqlite import load_sqlite
                load_sqlite(self, target, table, rows, start=start,
                            if_exists=checked_if_exists, threads=threads, progress=report)
            else:
                from tarvo._postgres import load_postgresql
                load_postgresql(self, target, table, rows, start=start,
                                if_exists=checked_if_exists, threads=threads, progress=report)

    def _progress(self, progress: ProgressOption,
                  rows: int) -> contextlib.AbstractContextManager[Callable[[int], object] | None]:
        return reporter(progress, rows, f"seed {self._seed}")

    def arrow(self, rows: int, *, start: int = 0, batch_rows: int | None = None,
              threads: int | None = None) -> _engine.ArrowRows:
        """Rows start .. start + rows - 1 for Arrow consumers: pyarrow.table(x),
        polars.DataFrame(x), pandas.DataFrame.from_arrow(x), duckdb.sql("... from x").

        The result implements the Arrow PyCapsule interface. Each consumer that reads it gets a
        fresh stream of the same rows, in batches of batch_rows (the last may be shorter), drawn
        by `threads` threads (default: every core) without the interpreter lock. The types: int64
        for int, int32 for age, float64, utf8 text (large_utf8 where a batch could pass 2 GiB),
        date32 for birthdate, and a struct of five texts for address.
        """
        rows = whole_number(rows, "rows")
        start = whole_number(start, "start")
        check_range(rows, start, "rows")
        batch_rows = ARROW_BATCH_ROWS if batch_rows is None else at_least_one(batch_rows,
                                                                              "batch_rows")
        if batch_rows > MAX_ROWS:
            raise ValueError(f"batch_rows must be at most 2**63, not {batch_rows}")
        result: _engine.ArrowRows = self._engine.arrow(start, rows, batch_rows,
                                                       thread_count(threads))
        return result

    def __repr__(self) -> str:
        if self._schema is not None:
            return f"{self._schema[0]!r}[{self._schema[1]!r}]"
        unique = f", unique={list(self._unique)!r}" if self._unique else ""
        ages = f", ages={self._ages!r}" if self._ages else ""
        return (f"Dataset({self._columns!r}, seed={self._seed!r}, "
                f"as_of={self._as_of!r}, profile={self._profile!r}{unique}{ages})")

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Dataset):
            return NotImplemented
        return self._state() == other._state()

    def __hash__(self) -> int:
        return hash(self._state())

    def __reduce__(self) -> tuple[Any, ...]:
        # Pickles as its definition: another process rebuilds the same table from it (a table
        # of a schema, with its schema, whose tables it may read).
        if self._schema is not None:
            return (_table_of, self._schema)
        return (_rebuild, (self._columns, self._seed, self._as_of, self._profile, self._unique,
                           self._ages))

    def _state(self) -> tuple[Any, ...]:
        if self._schema is not None:
            return ("table", self._schema)
        return (tuple(self._columns.items()), self._seed % 2**SEED_BITS, self._as_of,
                self._profile, frozenset(self._unique), self._ages)

    @classmethod
    def of_table(cls, columns: Mapping[str, ColumnDefinition], *, seed: int,
                 as_of: datetime.date | None, profile: Profile, unique: Iterable[str],
                 name: str, earlier: list[tuple[str, Dataset, int]], children: Any,
                 rows: int | None, schema: Any) -> Dataset:
        """Table `name` of a schema: a Dataset whose key comes from the schema's seed and its
        name, which may read the tables before it (`earlier`: name, table, rows)."""
        self = cls.__new__(cls)
        engines = [(other_name, other._engine, other_rows)
                   for other_name, other, other_rows in earlier]
        self._build(columns, seed=seed, as_of=as_of, profile=profile, unique=unique, ages=None,
                    table=(name, engines, children, rows), schema=(schema, name))
        return self

    def defined_rows(self) -> int | None:
        """The rows a table of a schema is defined to have (its parents' children, counted by
        the engine, for a child table), else None."""
        count: int | None = self._engine.row_count()
        return count

    @property
    def row_count(self) -> int | None:
        """The rows the table has when its definition fixes them (a table of a schema), else
        None: a data set on its own has as many rows as are asked for."""
        if self._schema is None:
            return None
        schema, name = self._schema
        count: int = schema.row_counts[name]
        return count


def _table_of(schema: Any, name: str) -> Dataset:
    table: Dataset = schema[name]
    return table


def _rebuild(columns: dict[str, str], seed: int, as_of: datetime.date, profile: Profile,
             unique: tuple[str, ...] = (), ages: tuple[int, int] | None = None) -> Dataset:
    return Dataset(columns, seed=seed, as_of=as_of, profile=profile, unique=unique, ages=ages)


def _at_fault(columns: list[tuple[str, str]], settings: tuple[int, int, int, int, int, str],
              ages: tuple[int, int] | None, table: Any) -> str:
    """Which argument of a definition the engine refused: it reads the profile's ages before the
    columns, and the unique names with them, so the parts are tried alone (only on this error
    path)."""
    def refused(columns: list[tuple[str, str]], ages: tuple[int, int] | None) -> bool:
        try:
            _engine.Engine(columns, *settings, [], ages, table)
        except ValueError:
            return True
        return False

    if ages is not None and refused([], ages) and not refused([], None):
        return "ages"
    return "columns" if refused(columns, ages) else "unique"


def _age_range(ages: object) -> tuple[int, int]:
    if isinstance(ages, (str, bytes)) or not isinstance(ages, Iterable):
        raise TypeError(f"ages must be a (youngest, oldest) pair, not {type(ages).__name__}")
    pair = tuple(ages)
    if len(pair) != 2:
        raise ValueError(f"ages must be a (youngest, oldest) pair, not {len(pair)} numbers")
    youngest, oldest = (whole_number(age, "ages") for age in pair)
    if youngest < 0 or oldest > 150:
        raise ValueError(f"ages must lie from 0 to 150, not {youngest} to {oldest}")
    return youngest, oldest


def _split_nulls(text: str) -> tuple[str, float]:
    """A column's text as its kind and its share of nulls."""
    kind, _, options = split_options(text)
    nulls = 0.0
    for option in options.split(";") if options else []:
        name, _, value = option.partition("=")
        if name == "nulls":
            nulls = float(value)
    return kind, nulls


def _usable_cores() -> int:
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # not on every platform
        return os.cpu_count() or 1
