"""kalo_xls.Error: the engine's message with its ErrorCode, which mirrors the C++ library's codes."""
import ast
import pickle
import re
import struct

import olefile
import pytest

import kalo_xls
from conftest import SOURCE


def python_name(name):
    """FileInvalid as FILE_INVALID, NewStreamIOError as NEW_STREAM_IO_ERROR."""
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])", "_", name).upper()


def test_error_codes_are_the_engines_in_the_module_and_its_stub():
    header = (SOURCE / "include/kalo/engine_error.h").read_text()
    body = re.search(r"enum class TEngineErrorCode\b[^{]*\{(.*?)\n\};", header, re.DOTALL).group(1)
    engine = {python_name(name): int(value) for name, value in re.findall(r"^\s*(\w+) = (\d+),", body, re.MULTILINE)}
    assert len(engine) == len(re.findall(r"^\s*\w+ = ", body, re.MULTILINE))
    assert {code.name: code.value for code in kalo_xls.ErrorCode} == engine

    stub = ast.parse((SOURCE / "python/kalo_xls/__init__.pyi").read_text())
    node = next(n for n in stub.body if isinstance(n, ast.ClassDef) and n.name == "ErrorCode")
    assert {n.targets[0].id: n.value.value for n in node.body if isinstance(n, ast.Assign)} == engine


def empty_bof(path):
    """A new workbook whose Workbook stream begins with a BOF record without fields."""
    path.write_bytes(kalo_xls.new().to_bytes())
    with olefile.OleFileIO(str(path), write_mode=True) as ole:
        ole.write_stream("Workbook", struct.pack("<HH", 0x0809, 0) + bytes(ole.get_size("Workbook") - 4))
    return path


def rename(sheet, name):
    sheet.name = name


@pytest.mark.parametrize("refused, code, says", [
    (lambda tmp: kalo_xls.open(b""), kalo_xls.ErrorCode.NOT_A_WORKBOOK,
     "An empty file, not an Excel 97-2003 workbook"),
    (lambda tmp: kalo_xls.open(tmp / "missing.xls"), kalo_xls.ErrorCode.CANNOT_OPEN_FILE,
     'Cannot open file "{tmp}/missing.xls"'),
    # The path before the load's own message keeps that message's code.
    (lambda tmp: kalo_xls.open(empty_bof(tmp / "bof.xls")), kalo_xls.ErrorCode.INVALID_EXCEL_VERSION,
     "{tmp}/bof.xls: Template file is saved with an invalid Excel version"),
    (lambda tmp: kalo_xls.open(empty_bof(tmp / "bof.xls").read_bytes()), kalo_xls.ErrorCode.INVALID_EXCEL_VERSION,
     "Template file is saved with an invalid Excel version"),
    (lambda tmp: kalo_xls.new().save(tmp / "missing" / "a.xls"), kalo_xls.ErrorCode.CANNOT_CREATE_FILE,
     'Cannot create file "{tmp}/missing/a.xls". No such file or directory'),
    (lambda tmp: kalo_xls.new(2).add_sheet("SHEET2"), kalo_xls.ErrorCode.SHEET_NAME_EXISTS,
     "Sheet name already exists: SHEET2"),
    (lambda tmp: rename(kalo_xls.new()[0], ""), kalo_xls.ErrorCode.SHEET_NAME_EMPTY, "A sheet name cannot be empty"),
    (lambda tmp: rename(kalo_xls.new()[0], "Q1'"), kalo_xls.ErrorCode.SHEET_NAME_APOSTROPHE,
     "Invalid sheet name \"Q1'\": a sheet name cannot begin or end with an apostrophe"),
], ids=["empty bytes", "missing file", "damaged file", "damaged bytes", "missing folder", "name taken",
        "empty name", "apostrophe"])
def test_a_refused_call_raises_the_engines_message_with_its_code(tmp_path, refused, code, says):
    with pytest.raises(kalo_xls.Error) as error:
        refused(tmp_path)
    assert (str(error.value), error.value.code) == (says.format(tmp=tmp_path), code)
    assert type(error.value.code) is kalo_xls.ErrorCode


def test_an_error_keeps_its_code_through_pickle():
    """As a process pool's worker hands it back."""
    with pytest.raises(kalo_xls.Error) as error:
        kalo_xls.open(b"")
    again = pickle.loads(pickle.dumps(error.value))
    assert (type(again), str(again), again.code) == (kalo_xls.Error, str(error.value), error.value.code)
