"""The records of a workbook's stream in the form the C++ corpus test (tests/xls/corpus/corpus_test.cpp)
compares a save with its original: substream by substream, one line per record with what belongs to it,
with the changes a save is meant to make applied (that file's table says which and why). One more: the
engine sorts the FORMAT records by id the first time it looks a format up (reading a cell's date format
does), and writes them in that order, so they are compared in id order; ids are explicit, the order
carries nothing."""
import struct

import olefile

BOF, EOF, CONTINUE = 0x0809, 0x000A, 0x003C
FORMULA, BLANK, NUMBER, RK, BOOLERR, LABELSST, LABEL, RSTRING, MULRK, MULBLANK = (
    0x0006, 0x0201, 0x0203, 0x027E, 0x0205, 0x00FD, 0x0204, 0x00D6, 0x00BD, 0x00BE)
CELLS = {FORMULA, BLANK, NUMBER, RK, BOOLERR, LABELSST, LABEL, RSTRING, MULRK, MULBLANK}
STRING, SHRFMLA, ARRAY, TABLE = 0x0207, 0x04BC, 0x0221, 0x0236
HLINK, HLINKTOOLTIP, OBJ, IMDATA, CONDFMT, CF, DVAL, DV = 0x01B8, 0x0800, 0x005D, 0x007F, 0x01B0, 0x01B1, 0x01B2, 0x01BE
TABID, RECALCID, EXTSST, XCT, CRN, SST = 0x013D, 0x01C1, 0x00FF, 0x0059, 0x005A, 0x00FC
TEMPLATE, BOUNDSHEET, WINDOW1, WINDOW2 = 0x0060, 0x0085, 0x003D, 0x023E
SUPBOOK, EXTERNNAME, EXTERNNAME2, EXTERNSHEET, NAME, MSODRAWINGGROUP = 0x01AE, 0x0023, 0x0223, 0x0017, 0x0018, 0x00EB
FORMAT = 0x041E
INDEX, DBCELL, MSODRAWINGSELECTION, COLINFO, DIMENSIONS, ROW = 0x020B, 0x00D7, 0x00ED, 0x007D, 0x0200, 0x0208
HPAGEBREAKS, VPAGEBREAKS, MSODRAWING, TXO, NOTE, MERGEDCELLS, CODENAME = 0x001B, 0x001A, 0x00EC, 0x01B6, 0x001C, 0x00E5, 0x01BA
WORKSHEET, CHART = 0x0010, 0x0020

(G_BOF, G_HEAD, G_HPAGEBREAKS, G_VPAGEBREAKS, G_COLUMNS, G_DIMENSIONS, G_ROWS, G_CELLS, G_DRAWING, G_NOTES, G_TAIL,
 G_RANGES, G_HYPERLINKS, G_CODENAME, G_EOF) = range(15)


def workbook_stream(path):
    with olefile.OleFileIO(str(path)) as ole:
        return ole.openstream("Workbook").read()


def split_records(stream):
    records, pos = [], 0
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from("<HH", stream, pos)
        if rid == 0 or pos + 4 + size > len(stream):
            break
        records.append((rid, bytes(stream[pos + 4:pos + 4 + size])))
        pos += 4 + size
    return records


def belongs_to_previous(rid, owner):
    if rid == CONTINUE:
        return True
    if rid in (STRING, SHRFMLA, ARRAY, TABLE):
        return owner in CELLS
    return {HLINKTOOLTIP: HLINK, IMDATA: OBJ, CF: CONDFMT, DV: DVAL}.get(rid) == owner


class Unit:
    def __init__(self, records, rank=0, row=0, col=0):
        self.records, self.rank, self.row, self.col = records, rank, row, col

    @property
    def id(self):
        return self.records[0][0]

    @property
    def data(self):
        return self.records[0][1]

    def rewrite(self, data):
        self.records = [(self.id, bytes(data))] + self.records[1:]


def substreams(stream):
    result, depth = [], 0
    for rid, data in split_records(stream):
        if depth == 0:
            if rid != BOF:
                continue
            result.append([])
        units = result[-1]
        nested = depth > 1 or (depth == 1 and rid == BOF)
        depth += (rid == BOF) - (rid == EOF)
        if units and (nested or belongs_to_previous(rid, units[-1].id)):
            units[-1].records.append((rid, data))
        else:
            units.append(Unit([(rid, data)]))
    return result


def normalise_globals(units):
    units = [u for u in units if u.id not in (TABID, RECALCID, EXTSST, XCT, CRN, SST)]
    ranks = {BOF: 0, TEMPLATE: 1, BOUNDSHEET: 3, SUPBOOK: 4, EXTERNNAME: 4, EXTERNNAME2: 4, EXTERNSHEET: 4,
             NAME: 5, MSODRAWINGGROUP: 6, EOF: 8}
    formats = sorted((u for u in units if u.id == FORMAT), key=lambda u: struct.unpack_from("<H", u.data)[0])
    units = [formats.pop(0) if u.id == FORMAT else u for u in units]
    for u in units:
        u.rank = ranks.get(u.id, 2)
        if u.id == BOUNDSHEET and len(u.data) >= 4:
            u.rewrite(b"\0\0\0\0" + u.data[4:])
        if u.id == WINDOW1:
            data = bytearray(u.data)
            for at in (4, 6):
                if len(data) >= at + 2 and data[at:at + 2] == b"\0\0":
                    data[at:at + 2] = b"\1\0"
            u.rewrite(data)
    return sorted(units, key=lambda u: u.rank)


def normalise_worksheet(units):
    out, tail = [], False
    groups = {BOF: G_BOF, HPAGEBREAKS: G_HPAGEBREAKS, VPAGEBREAKS: G_VPAGEBREAKS, MSODRAWING: G_DRAWING,
              OBJ: G_DRAWING, TXO: G_DRAWING, NOTE: G_NOTES, MERGEDCELLS: G_RANGES, CONDFMT: G_RANGES,
              DVAL: G_RANGES, HLINK: G_HYPERLINKS, CODENAME: G_CODENAME, EOF: G_EOF}
    for u in units:
        rid, d = u.id, u.data
        if rid in (INDEX, DBCELL, MSODRAWINGSELECTION):
            continue
        if rid == WINDOW2:
            tail = True
        if rid in (MULRK, MULBLANK):
            each = 6 if rid == MULRK else 2
            row, col = struct.unpack_from("<HH", d)
            pos = 4
            while pos + each + 2 <= len(d):
                single = d[0:2] + struct.pack("<H", col) + d[pos:pos + each]
                out.append(Unit([(RK if rid == MULRK else BLANK, single)], G_CELLS, row, col))
                pos, col = pos + each, col + 1
            continue
        if rid == COLINFO:
            first, last = struct.unpack_from("<HH", d)
            for col in range(first, min(last, 255) + 1):
                single = struct.pack("<HH", col, col) + d[4:10] + b"\0\0"
                out.append(Unit([(rid, single)], G_COLUMNS, 0, col))
            continue
        if rid in CELLS:
            u.rank = G_CELLS
            u.row, u.col = struct.unpack_from("<HH", d)
            if rid == LABELSST and len(d) >= 10:
                u.rewrite(d[:6] + b"\0\0\0\0" + d[10:])
        elif rid == DIMENSIONS:
            u.rank = G_DIMENSIONS
            if len(d) >= 12 and d[0:4] == d[4:8]:
                u.rewrite(d[:8] + struct.pack("<HH", 0, 1) + d[12:])
        elif rid == ROW:
            u.rank, u.row = G_ROWS, struct.unpack_from("<H", d)[0]
        else:
            u.rank = groups.get(rid, G_TAIL if tail else G_HEAD)
        out.append(u)
    return sorted(out, key=lambda u: (u.rank, u.row, u.col))


def line(unit):
    return " ".join(f"{rid:04x}/{len(data)}:{data.hex()}" for rid, data in unit.records)


def comparable_records(stream):
    """A list per substream of its records' lines."""
    result = []
    for s, units in enumerate(substreams(stream)):
        kind = struct.unpack_from("<H", units[0].data, 2)[0]
        if s == 0:
            units = normalise_globals(units)
        elif kind == WORKSHEET:
            units = normalise_worksheet(units)
        elif kind != CHART:
            units = [u for u in units if u.id not in (INDEX, DBCELL)]
        result.append([line(u) for u in units])
    return result
