"""python/tarvo/cli.py: the `tarvo` command: seeded dummy rows as CSV, JSON or Parquet from the shell."""
from __future__ import annotations

import argparse
import contextlib
import datetime
import io
import os
import re
import signal
import stat
import sys
from typing import Any, NoReturn, Sequence

from tarvo import (DatabaseError, Dataset, DefinitionError, Schema, TableExistsError,
                   __version__, _database)
from tarvo._checks import MAX_ROWS, MAX_THREADS, shown
from tarvo._database import IF_EXISTS
from tarvo._dataset import PROFILES
from tarvo._dataset_file import read_definition
from tarvo._kinds import kinds_table
from tarvo._output import FORMATS, SUFFIXES, descriptor_of
from tarvo._progress import Progress

PROG = "tarvo"
DEFAULT_ROWS = 10
# A person: the columns take their names from their kinds.
DEFAULT_COLUMNS = ("first_name", "last_name", "gender", "birthdate", "age", "email",
                   "phone_number", "full_address")

EXIT_FAILURE = 1
EXIT_USAGE = 2
EXIT_INTERRUPTED = 130


# The option that gives each part of a data set's definition.
_OPTIONS = {"columns": "--column", "seed": "--seed", "as_of": "--as-of", "profile": "--profile",
            "unique": "--unique"}


class UsageError(Exception):
    """Bad command-line input; reported in one line with exit status 2."""


class StdoutError(Exception):
    """Standard output took no more bytes: closed, full, or a pipe whose reader went away."""

    def __init__(self, cause: OSError) -> None:
        super().__init__(cause)
        self.cause = cause


class _Parser(argparse.ArgumentParser):
    # argparse would print the whole usage block and exit; one line from main() is enough.
    def error(self, message: str) -> NoReturn:
        raise UsageError(message)


def _row_count(text: str) -> int:
    try:
        rows = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a whole number: {text!r}") from None
    if rows < 0:
        raise argparse.ArgumentTypeError(f"must not be negative: {text!r}")
    if rows > MAX_ROWS:
        raise argparse.ArgumentTypeError(f"at most 2**63 rows: {text!r}")
    return rows


def _seed(text: str) -> int:
    # Decimal digits are decimal, leading zeros and all (010 is ten); 0x, 0o and 0b prefixes
    # are read as Python reads them.
    try:
        if re.fullmatch(r"\s*[+-]?\d+\s*", text):
            return int(text, 10)
        return int(text, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a whole number: {text!r}") from None


def _date(text: str) -> datetime.date:
    # fromisoformat alone takes 20260101 and 2026-W01-1 from Python 3.11 on.
    try:
        if not re.fullmatch(r"\d{4}-\d{2}-\d{2}", text):
            raise ValueError
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a date YYYY-MM-DD: {text!r}") from None


def _threads(text: str) -> int:
    try:
        count = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a whole number: {text!r}") from None
    if count < 1:
        raise argparse.ArgumentTypeError(f"must be at least 1: {text!r}")
    if count > MAX_THREADS:
        raise argparse.ArgumentTypeError(f"at most {MAX_THREADS}: {text!r}")
    return count


def _column(text: str) -> tuple[str, str]:
    name, equals, kind = text.partition("=")
    if not equals or not name or not kind:
        raise argparse.ArgumentTypeError(f"expected NAME=KIND, got {text!r}")
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        raise argparse.ArgumentTypeError(f"not valid UTF-8: {text!r}") from None
    return name, kind


def build_parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog=PROG,
        description="Generate realistic Philippine dummy records as CSV, JSON, JSON lines or "
                    "Parquet. The same --seed gives the same rows on any machine.",
        epilog="Run 'tarvo kinds' for the column kinds. Without --column the rows describe a "
               "person: " + ", ".join(DEFAULT_COLUMNS) + ".",
    )
    parser.add_argument("--version", action="version", version=f"{PROG} {__version__}")
    parser.add_argument("-n", "--rows", type=_row_count, default=DEFAULT_ROWS, metavar="N",
                        help=f"number of rows (default {DEFAULT_ROWS})")
    parser.add_argument("-c", "--column", type=_column, action="append", metavar="NAME=KIND",
                        help="a column and its kind; repeat for more columns, in order")
    _output_options(parser)
    parser.add_argument("--seed", type=_seed, metavar="N",
                        help="the data set's seed (default: drawn, and shown with --verbose and "
                             "in the progress line)")
    parser.add_argument("--as-of", type=_date, metavar="YYYY-MM-DD",
                        help="the date ages count from (default: today, UTC)")
    parser.add_argument("--profile", type=str.lower, choices=PROFILES, default=PROFILES[0],
                        help="distributions (default %(default)s)")
    parser.add_argument("-u", "--unique", action="append", default=[], metavar="NAME",
                        help="column NAME never repeats a value (uuid, email, phone_number, "
                             "sss_number, tin_number, philhealth_number); repeat for more")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND")
    commands.add_parser("kinds", help="list the column kinds with an example of each")
    generate = commands.add_parser(
        "generate", help="run a data set or schema file (TOML)",
        description="Run a data set file (its columns, seed and settings; -n rows, or the "
                    "file's rows) or a schema file ([tables.NAME]: every table, with the row "
                    "counts of the file, into a folder or a database).")
    generate.add_argument("file", metavar="FILE", help="the TOML file")
    generate.add_argument("-n", "--rows", type=_row_count, metavar="N",
                          help=f"rows of a data set file (default: its rows, else "
                               f"{DEFAULT_ROWS}); a schema's come from its file")
    _output_options(generate, file_job=True)
    return parser


def _output_options(parser: argparse.ArgumentParser, *, file_job: bool = False) -> None:
    """Where the rows go and how they are drawn: the same for columns given on the command
    line and for a file's."""
    parser.add_argument("-f", "--format", type=str.lower, choices=FORMATS,
                        help="csv (the default), json, jsonl or parquet; taken from the --output "
                             "suffix when it names one")
    parser.add_argument("-o", "--output", metavar="FILE",
                        help="write FILE (the format's suffix is added unless FILE has one) "
                             "instead of standard output; '-' means standard output. A database "
                             "URL, postgresql://user:password@host:port/dbname or "
                             "sqlite:///path.db, loads the rows into --table instead"
                             + ("; a schema file's tables go into a FOLDER/, a file each, or "
                                "into the database, a table each" if file_job else ""))
    parser.add_argument("--table", metavar="NAME",
                        help="the table a database --output loads, created with typed columns")
    parser.add_argument("--if-exists", type=str.lower, choices=IF_EXISTS,
                        help="when the --table exists: fail (the default), replace it, or append")
    parser.add_argument("--start", type=_row_count, default=None if file_job else 0, metavar="N",
                        help="first row number (default 0): rows N.. of the same data set")
    parser.add_argument("--threads", type=_threads, metavar="N",
                        help="worker threads (default: one per core); the output is the same")
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="print the seed and row range to standard error")


class Job:
    """A validated generation request."""

    def __init__(self, args: argparse.Namespace, dataset: Dataset | None = None) -> None:
        """The job of the command line's columns and settings, or of a data set file's
        `dataset`."""
        self.columns: dict[str, str] = dataset.columns if dataset is not None else {}
        pairs = [] if dataset is not None else (
            args.column or [(kind, kind) for kind in DEFAULT_COLUMNS])
        for name, kind in pairs:
            if name in self.columns:
                raise UsageError(f"argument --column: column {shown(name)} is given twice")
            self.columns[name] = kind
        self.rows: int = args.rows
        self.start: int = args.start or 0
        if self.start + self.rows > MAX_ROWS:
            raise UsageError(f"argument --start: rows end at 2**63, not {self.start + self.rows}")
        self.database: _database.DatabaseUrl | None = None
        self.url: str = args.output or ""
        self.table: str = args.table or ""
        self.if_exists: str = args.if_exists or IF_EXISTS[0]
        if args.output is not None and _database.looks_like_url(args.output):
            self.database = self._database(args)
            self.fmt, self.path = "", None
        else:
            if args.table is not None or args.if_exists is not None:
                option = "--table" if args.table is not None else "--if-exists"
                raise UsageError(f"argument {option}: only with a database --output "
                                 f"(postgresql://... or sqlite:///...)")
            self.fmt, self.path = self._destination(args.format, args.output)
        self.threads: int | None = args.threads
        self.verbose: bool = args.verbose
        try:
            self.dataset = dataset or Dataset(self.columns, seed=args.seed, as_of=args.as_of,
                                              profile=args.profile, unique=args.unique)
        except DefinitionError as exc:
            raise UsageError(f"argument {_OPTIONS[exc.argument]}: {exc}") from None
        try:
            # No rows, but the range is checked: a unique column too small fails here, before
            # an existing file is touched.
            self.dataset.rows(0, start=self.start + self.rows)
        except ValueError as exc:
            raise UsageError(f"argument {'--unique' if dataset is None else '--rows'}: "
                             f"{exc}") from None
        if self.database is not None:
            for option, names in (("--table", [self.table]), ("--column", list(self.columns))):
                for name in names:
                    try:
                        _database.check_name(self.database.dialect, name, option[2:])
                    except ValueError as exc:
                        raise UsageError(f"argument {option}: {exc}") from None

    @staticmethod
    def _database(args: argparse.Namespace) -> _database.DatabaseUrl:
        try:
            database = _database.parse_url(args.output)
        except ValueError as exc:
            raise UsageError(f"argument --output: {exc}") from None
        if args.format is not None:
            raise UsageError(f"argument --format: not with a database --output "
                             f"({database.shown})")
        if args.table is None:
            raise UsageError("argument --table: required with a database --output")
        try:
            _database.check_table(args.table)
        except ValueError as exc:
            raise UsageError(f"argument --table: {exc}") from None
        return database

    @staticmethod
    def _destination(fmt: str | None, output: str | None) -> tuple[str, str | None]:
        if output is None or output == "-" or descriptor_of(output) == 1:
            # /dev/stdout is standard output: the rows, and no completion line among them.
            return fmt or "csv", None
        if output == "":
            raise UsageError("argument --output: empty file name")
        if descriptor_of(output) is not None:  # /dev/fd/N of process substitution, /dev/stderr
            return fmt or "csv", output
        if not os.path.basename(output):
            raise UsageError(f"argument --output: {shown(output)} names a directory: give the "
                             f"file's name")
        if _is_special_file(output):  # a device or FIFO the user names is taken as it is
            return fmt or "csv", output
        extension = os.path.splitext(output)[1]
        suffix = SUFFIXES.get(extension.lower())
        if fmt is None:
            if extension and suffix is None:
                # out.xlsx is surely not meant to become out.xlsx.csv.
                raise UsageError(f"argument --output: cannot tell the format from "
                                 f"{shown(extension)}: pass --format ({', '.join(FORMATS)})")
            fmt = suffix or "csv"
        elif suffix is not None and suffix != fmt:
            raise UsageError(f"argument --output: {output!r} ends in {extension} "
                             f"but --format is {fmt}")
        # The format's suffix is added, as save always did; a name that has it is not doubled.
        if suffix == fmt:
            return fmt, output
        return fmt, f"{output}.{fmt}"


class SchemaJob:
    """A schema file's tables into a folder, a file each, or into a database, a table each."""

    def __init__(self, args: argparse.Namespace, schema: Schema) -> None:
        for option, given in (("--rows", args.rows), ("--start", args.start),
                              ("--table", args.table)):
            if given is not None:
                raise UsageError(f"argument {option}: a schema file gives its tables' names "
                                 f"and rows")
        self.schema = schema
        self.threads: int | None = args.threads
        self.verbose: bool = args.verbose
        self.if_exists: str = args.if_exists or IF_EXISTS[0]
        output = args.output
        self.url = output or ""
        self.database: _database.DatabaseUrl | None = None
        if output is not None and _database.looks_like_url(output):
            try:
                self.database = _database.parse_url(output)
                for name in schema:
                    _database.check_name(self.database.dialect, name, "table")
                    for column in schema.tables[name].columns:
                        _database.check_name(self.database.dialect, column, "column")
            except ValueError as exc:
                raise UsageError(f"argument --output: {exc}") from None
            if args.format is not None:
                raise UsageError(f"argument --format: not with a database --output "
                                 f"({self.database.shown})")
            self.folder, self.fmt = "", ""
            return
        if args.if_exists is not None:
            raise UsageError("argument --if-exists: only with a database --output "
                             "(postgresql://... or sqlite:///...)")
        if not output or output == "-" or not (output.endswith("/") or os.path.isdir(output)):
            raise UsageError("argument --output: a schema file's tables go into a folder, a "
                             "file each (-o out/), or into a database (-o postgresql://...)")
        self.folder, self.fmt = output, args.format or "csv"


def run_schema(job: SchemaJob) -> int:
    schema = job.schema
    total = sum(schema.row_counts.values())
    progress = Progress(total, sys.stderr, label=f"seed {schema.seed}",
                        enabled=sys.stderr is not None and sys.stderr.isatty())
    if job.verbose:
        _tell(f"seed {schema.seed}, as of {schema.as_of.isoformat()}, profile {schema.profile}, "
              + ", ".join(f"{name} {rows} rows" for name, rows in schema.row_counts.items()))
    try:
        try:
            if job.database is not None:
                schema.to_database(job.url, if_exists=job.if_exists, threads=job.threads,
                                   progress=progress.update)
            else:
                paths = schema.write(job.folder, format=job.fmt, threads=job.threads,
                                     progress=progress.update)
        finally:
            progress.close()
    except (DatabaseError, OSError, MemoryError, ImportError) as exc:
        status = _failed(exc, job.folder or None)
        if job.database is None:
            _tell(f"{job.folder} holds the tables it held before, none of this run's")
        return status
    except (KeyboardInterrupt, Terminated):
        if job.database is None:
            _tell(f"stopped: {job.folder} holds the tables it held before, none of this run's")
        raise
    for name in schema:
        if job.database is not None:
            _write_stdout(f"Successfully loaded {schema.row_counts[name]} rows into table "
                          f"{name!r} at {job.database.shown}\n")
        else:
            _write_stdout(b"Successfully saved to " + os.fsencode(paths[name]) + b"\n")
    return 0


def _is_special_file(path: str) -> bool:
    try:
        return not stat.S_ISREG(os.stat(path).st_mode) and not stat.S_ISDIR(os.stat(path).st_mode)
    except OSError:
        return False


def _tell(message: str) -> None:
    if sys.stderr is not None:
        with contextlib.suppress(OSError):
            sys.stderr.write(f"{PROG}: {message}\n")
            sys.stderr.flush()


def _say(message: str) -> None:
    if sys.stderr is None:  # closed at start-up: nowhere to tell
        return
    try:
        sys.stderr.write(f"{PROG}: error: {message}\n")
        sys.stderr.flush()
    except OSError:
        pass


def _hold_standard_descriptors() -> None:
    """Gives a standard descriptor that was closed at start-up (tarvo >&-) the null device,
    opened for reading. Left free, its number would go to the next file opened, and text meant
    for standard output would land in that file; held this way, writing to it fails as writing
    to the closed descriptor would, and is reported."""
    for fd in (0, 1, 2):
        try:
            os.fstat(fd)
        except OSError:
            held = os.open(os.devnull, os.O_RDONLY)
            if held != fd:
                os.dup2(held, fd)
                os.close(held)
    if sys.stdout is None:  # the interpreter found descriptor 1 closed
        sys.stdout = open(1, "w", closefd=False)


def _write_stdout(data: str | bytes) -> None:
    """Writes and flushes standard output; a failure becomes StdoutError, so that it is not
    mistaken for one of the output file."""
    try:
        if isinstance(data, str):
            sys.stdout.write(data)
        else:
            sys.stdout.flush()  # text written before goes first
            sys.stdout.buffer.write(data)
        sys.stdout.flush()
    except OSError as exc:
        raise StdoutError(exc) from exc


def _stdout_failed(cause: OSError) -> int:
    # What is still buffered would fail again when the interpreter flushes at exit, with a
    # report of its own: it goes to the null device instead.
    null = os.open(os.devnull, os.O_WRONLY)
    os.dup2(null, 1)
    os.close(null)
    if isinstance(cause, BrokenPipeError):
        return EXIT_FAILURE  # the reader went away (tarvo | head): not an error worth a line
    _say(f"standard output: {cause.strerror or cause}")
    return EXIT_FAILURE


def _describe_os_error(exc: OSError, path: str | None) -> str:
    """The file at fault and the system's reason, without Python's "[Errno 13]" decoration."""
    reason = exc.strerror or str(exc)
    where = exc.filename if exc.filename is not None else path
    return f"{where}: {reason}" if where is not None else reason


class _Stdout(io.RawIOBase):
    """Standard output as a binary file for Dataset.write (and pyarrow, which wants a whole file
    object). Each piece is flushed at once, so a failure is reported as standard output's and
    not left to a later flush."""

    def writable(self) -> bool:
        return True

    def write(self, data: Any, /) -> int:
        _write_stdout(bytes(data))
        return len(data)


def run(job: Job) -> int:
    stderr_is_terminal = sys.stderr is not None and sys.stderr.isatty()
    # Rows printed on the same terminal show their own progress; a bar would be torn apart.
    to_terminal = job.path is None and sys.stdout.isatty()
    seed = job.dataset.seed
    progress = Progress(job.rows, sys.stderr, enabled=stderr_is_terminal and not to_terminal,
                        label=f"seed {seed}")
    if job.verbose:
        _tell(f"seed {seed}, rows {job.start} to {job.start + job.rows - 1}, "
              f"as of {job.dataset.as_of.isoformat()}, profile {job.dataset.profile}")
    target = job.path if job.path is not None else _Stdout()
    try:
        try:
            if job.database is not None:
                job.dataset.to_database(job.url, job.table, job.rows, start=job.start,
                                        if_exists=job.if_exists, threads=job.threads,
                                        progress=progress.update)
            else:
                job.dataset.write(target, job.rows, format=job.fmt, start=job.start,
                                  threads=job.threads, progress=progress.update)
        finally:
            progress.close()
    except (DatabaseError, OSError, MemoryError, ImportError) as exc:
        return _failed(exc, job.path)
    if job.database is not None:
        _write_stdout(f"Successfully loaded {job.rows} rows into table {job.table!r} at "
                      f"{job.database.shown}\n")
    elif job.path is not None:
        _write_stdout(b"Successfully saved to " + os.fsencode(job.path) + b"\n")
    return 0


def _failed(exc: BaseException, path: str | None) -> int:
    """Reports a run that failed on the way: the database, the file system, the memory, or an
    optional library a format needs."""
    if isinstance(exc, TableExistsError):
        _say(f"{exc}: pass --if-exists replace or append")
    elif isinstance(exc, OSError):
        _say(_describe_os_error(exc, path))
    elif isinstance(exc, MemoryError):
        _say("out of memory")
    else:
        _say(str(exc))
    return EXIT_FAILURE


def _generate(args: argparse.Namespace) -> int:
    try:
        definition, rows = read_definition(args.file)
    except ValueError as exc:
        raise UsageError(f"argument FILE: {exc}") from None
    if isinstance(definition, Schema):
        return run_schema(SchemaJob(args, definition))
    if args.rows is None:
        args.rows = DEFAULT_ROWS if rows is None else rows
    return run(Job(args, definition))


def _command(argv: Sequence[str] | None) -> int:
    try:
        args = build_parser().parse_args(argv)
        if args.command == "kinds":
            sys.stdout.reconfigure(errors="replace")  # type: ignore[union-attr]
            _write_stdout(kinds_table())
            return 0
        if args.command == "generate":
            return _generate(args)
        return run(Job(args))
    except UsageError as exc:
        _say(f"{exc} (see '{PROG} --help')")
        return EXIT_USAGE


class Terminated(BaseException):
    """SIGTERM or SIGHUP arrived: the run stops as on Ctrl-C, its temporary file removed."""

    def __init__(self, signum: int) -> None:
        super().__init__(signum)
        self.signum = signum


def _stop_on(signum: int, frame: object) -> None:
    raise Terminated(signum)


def _catch_termination() -> None:
    # timeout(1), a CI cancellation and a closed terminal send these rather than SIGINT. A signal
    # the caller ignores (nohup) stays ignored.
    for signum in (signal.SIGTERM, signal.SIGHUP):
        if signal.getsignal(signum) == signal.SIG_DFL:
            signal.signal(signum, _stop_on)


def main(argv: Sequence[str] | None = None) -> int:
    """Entry point of the `tarvo` console script; returns the exit status."""
    _hold_standard_descriptors()
    _catch_termination()
    try:
        try:
            status = _command(argv)
        except SystemExit as exc:  # argparse, after printing --help or --version
            status = int(exc.code or 0)
        _write_stdout("")  # what is still buffered must arrive before the status says so
        return status
    except StdoutError as exc:
        return _stdout_failed(exc.cause)
    except KeyboardInterrupt:
        return EXIT_INTERRUPTED
    except Terminated as exc:
        return 128 + exc.signum
