#!/usr/bin/env python3
"""Reads a data export of the chart back with another program's reader and prints what that reader sees.

usage: read_export.py FORMAT FILE
FORMAT is tab, csv, xml, xmllint, html or xls. Prints the cells or attributes that the reader gives, joined by "|",
as UTF-8. Exits with 77 and says which reader is missing when it is not installed.
"""
import subprocess
import sys


def missing(what):
    sys.stderr.write("reader missing: %s\n" % what)
    sys.exit(77)


def delimited(path, delimiter):
    import csv
    # The text exports are Windows-1252, as the data files are.
    with open(path, newline="", encoding="cp1252") as f:
        return [cell for row in csv.reader(f, delimiter=delimiter) for cell in row]


def xml(path):
    import xml.etree.ElementTree as ET
    root = ET.parse(path).getroot()
    point = root.find("points/point")
    return [root.get("title"), point.get("text")]


def xmllint(path):
    try:
        out = subprocess.run(["xmllint", "--xpath", "string(/series/@title)", path], capture_output=True, check=True)
    except FileNotFoundError:
        missing("xmllint (libxml2-utils)")
    title = out.stdout.decode("utf-8")
    out = subprocess.run(["xmllint", "--xpath", "string(/series/points/point/@text)", path], capture_output=True,
                         check=True)
    # xmllint ends what it prints with a line feed of its own.
    return [title[:-1], out.stdout.decode("utf-8")[:-1]]


def html(path):
    try:
        import html5lib
    except ImportError:
        missing("html5lib (python3-html5lib)")
    # Bytes, so that the reader finds the encoding itself as a browser would.
    with open(path, "rb") as f:
        document = html5lib.parse(f)
    return ["".join(td.itertext()) for td in document.iter("{http://www.w3.org/1999/xhtml}td")]


def xls(path):
    try:
        import xlrd
    except ImportError:
        missing("xlrd (python3-xlrd)")
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return [str(sheet.cell_value(r, c)) for r in range(sheet.nrows) for c in range(sheet.ncols)]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {
        "tab": lambda: delimited(path, "\t"),
        "csv": lambda: delimited(path, ","),
        "xml": lambda: xml(path),
        "xmllint": lambda: xmllint(path),
        "html": lambda: html(path),
        "xls": lambda: xls(path),
    }
    sys.stdout.buffer.write("|".join(readers[kind]()).encode("utf-8"))


main()
