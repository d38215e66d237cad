"""Prints the sheets of the workbook named first on the command line as `kalo-xls csv --all` should
write them, from what xlrd reads: every worksheet from A1 to its last cell, rows ended by CR LF,
sheets separated by a form feed line; numbers in their shortest round-trip text in the form C's
printf would give it (%f or %e, whichever is shorter, %f on a tie), dates through xlrd's xldate to the
second in ISO 8601, booleans TRUE/FALSE, errors as their text, fields quoted as RFC 4180 when they
hold the separator, a quote, a line break or blanks at either end."""
import re
import sys

import xlrd


def shortest(value):
    if value == 0:
        return "0"
    text = repr(value)
    mantissa, _, exponent = text.partition("e")
    negative = mantissa.startswith("-")
    mantissa = mantissa.lstrip("-")
    whole, _, fraction = mantissa.partition(".")
    digits = (whole + fraction).lstrip("0")
    point = len(whole) + int(exponent or 0)  # digits before the decimal point
    if whole == "0":
        zeros = len(fraction) - len(fraction.lstrip("0"))
        point = int(exponent or 0) - zeros
    digits = digits.rstrip("0") or "0"
    if point >= len(digits):
        fixed = digits + "0" * (point - len(digits))
    elif point > 0:
        fixed = digits[:point] + "." + digits[point:]
    else:
        fixed = "0." + "0" * -point + digits
    power = point - 1
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e%s%02d" % ("-" if power < 0 else "+", abs(power))
    best = fixed if len(fixed) <= len(scientific) else scientific
    return ("-" if negative else "") + best


def shows_time(format_string):
    text = re.sub(r'"[^"]*"|\\.|_.|\*.', "", format_string)
    for part in re.findall(r"\[([^\]]*)\]", text):
        if part and all(c in "hHmMsS" for c in part):
            return True
    text = re.sub(r"\[[^\]]*\]", "", text)
    return any(c in "hHsS" for c in text)


def date_text(value, datemode, format_string):
    year, month, day, hour, minute, second = xlrd.xldate_as_tuple(value, datemode)
    if (year, month, day) == (0, 0, 0):
        return "%02d:%02d:%02d" % (hour, minute, second)
    if (hour, minute, second) == (0, 0, 0) and not shows_time(format_string):
        return "%04d-%02d-%02d" % (year, month, day)
    return "%04d-%02d-%02dT%02d:%02d:%02d" % (year, month, day, hour, minute, second)


def field(cell, book, separator):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ""
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return shortest(cell.value)
    if cell.ctype == xlrd.XL_CELL_DATE:
        format_string = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        return date_text(cell.value, book.datemode, format_string)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "TRUE" if cell.value else "FALSE"
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code[cell.value]
    text = cell.value
    if text and (text[0] == " " or text[-1] == " " or any(c in text for c in (separator, '"', "\r", "\n"))):
        text = '"' + text.replace('"', '""') + '"'
    return text


book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=sys.stderr, verbosity=0)
separator = ","
sheets = []
for sheet in book.sheets():
    lines = []
    for row in range(sheet.nrows):
        lines.append(separator.join(field(sheet.cell(row, col), book, separator) for col in range(sheet.ncols)) + "\r\n")
    sheets.append("".join(lines))
sys.stdout.buffer.write("\f\r\n".join(sheets).encode("utf-8"))
