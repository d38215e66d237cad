"""Prints the cells of the first column of the first sheet of the workbook named on the command line,
one per line as JSON text (ASCII only), after reading it with xlrd. xlrd's warnings go to standard error."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr, verbosity=0)
sheet = book.sheet_by_index(0)
for row in range(sheet.nrows):
    print(json.dumps(sheet.cell_value(row, 0)))
