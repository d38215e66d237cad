"""Opens the workbook named on the command line with xlrd and prints each sheet: name, rows, columns.
xlrd's own warnings go to standard error."""
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr, verbosity=0)
for sheet in book.sheets():
    print(f"{sheet.name}\t{sheet.nrows}\t{sheet.ncols}")
