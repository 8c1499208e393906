#!/usr/bin/python3
"""Independent .xls reader and writer for the tests (Debian's xlrd and xlwt).

  xls_tool.py dump FILE.xls     prints the first sheet as JSON:
                                {"nrows": n, "ncols": m, "cells": [[[kind, value], ...], ...]}
                                kind is "empty", "text", "number", "date", "bool" or "error";
                                text without a code page record is read as GBK.
  xls_tool.py write FILE.xls    writes a BIFF8 workbook from the JSON on standard input:
                                {"rows": [[cell, ...], ...]} for the first sheet, where a cell
                                is null (empty), a text, a number, {"datetime": "YYYY-MM-DD HH:MM:SS"}
                                or {"date": "YYYY-MM-DD"} (real date cells).
"""
import datetime
import json
import sys

KINDS = {0: "empty", 1: "text", 2: "number", 3: "date", 4: "bool", 5: "error", 6: "empty"}


def dump(path):
    import xlrd
    book = xlrd.open_workbook(path, encoding_override="gbk")
    sheet = book.sheet_by_index(0)
    cells = [[[KINDS[c.ctype], c.value] for c in sheet.row(r)] for r in range(sheet.nrows)]
    json.dump({"nrows": sheet.nrows, "ncols": sheet.ncols, "cells": cells}, sys.stdout, ensure_ascii=False)


def write(path):
    import xlwt
    spec = json.load(sys.stdin)
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    datetime_style = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for r, row in enumerate(spec["rows"]):
        for c, cell in enumerate(row):
            if cell is None:
                continue
            if isinstance(cell, dict) and "datetime" in cell:
                value = datetime.datetime.strptime(cell["datetime"], "%Y-%m-%d %H:%M:%S")
                sheet.write(r, c, value, datetime_style)
            elif isinstance(cell, dict) and "date" in cell:
                value = datetime.datetime.strptime(cell["date"], "%Y-%m-%d").date()
                sheet.write(r, c, value, date_style)
            else:
                sheet.write(r, c, cell)
    book.save(path)


if __name__ == "__main__":
    {"dump": dump, "write": write}[sys.argv[1]](sys.argv[2])
