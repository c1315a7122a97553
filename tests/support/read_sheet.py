#!/usr/bin/python3
"""Reads a spreadsheet file back for the tests, with the readers a
spreadsheet user's tools use, and prints one line per filled cell:

    xlsx FILE          ->  A1<TAB>n<TAB>1.25   (n number, s text, d date/time)
    csv FILE SEP       ->  1:1<TAB>text        (row:column, from 1)

Texts are printed with their line breaks escaped as \\n."""
import csv
import datetime
import sys


def show(text):
    return str(text).replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    print("#sheet\t" + sheet.title)
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            kind = cell.data_type
            if cell.is_date:
                # to the nearest millisecond (the file holds a fraction of a day)
                value = (cell.value + datetime.timedelta(microseconds=500)).isoformat(
                    sep=" ", timespec="milliseconds")
                kind = "d"
            elif kind == "n":
                value = repr(float(cell.value))
            else:
                value = show(cell.value)
            print("%s\t%s\t%s" % (cell.coordinate, kind, value))


def csv_file(path, separator):
    with open(path, newline="", encoding="utf-8-sig") as f:
        for r, row in enumerate(csv.reader(f, delimiter=separator), 1):
            for c, field in enumerate(row, 1):
                print("%d:%d\t%s" % (r, c, show(field)))


if __name__ == "__main__":
    if sys.argv[1] == "xlsx":
        xlsx(sys.argv[2])
    else:
        csv_file(sys.argv[2], sys.argv[3])
