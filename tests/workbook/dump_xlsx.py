"""Prints an .xlsx file's cells, formats, merges, sizes and page setup as JSON for the tests."""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils.datetime import to_excel


def plain(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    if v is None or isinstance(v, (bool, int, float, str)):
        return v
    return str(getattr(v, "text", v))


def main(path):
    wb = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    out = {"active": wb.active.title, "sheets": []}
    for ws in wb.worksheets:
        wv = cached[ws.title]
        arrays = getattr(ws, "formula_attributes", {}) or {}
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                d = {"type": c.data_type, "numFmt": c.number_format}
                v = c.value
                if c.data_type == "f" or type(v).__name__ == "ArrayFormula":
                    d["formula"] = plain(v) if isinstance(v, str) else v.text
                    d["array"] = type(v).__name__ == "ArrayFormula" or \
                        arrays.get(c.coordinate, {}).get("t") == "array"
                    cached_value = wv[c.coordinate].value
                    d["cached"] = plain(cached_value)
                    if isinstance(cached_value, (datetime.datetime, datetime.date)):
                        d["cachedSerial"] = to_excel(cached_value)
                else:
                    d["value"] = plain(v)
                f = c.font
                d["font"] = {"name": f.name, "size": f.sz, "bold": bool(f.b), "italic": bool(f.i),
                             "underline": f.u or "", "color": (f.color.rgb if f.color is not None
                                                              and isinstance(f.color.rgb, str) else "")}
                d["border"] = [c.border.left.style or "", c.border.right.style or "",
                               c.border.top.style or "", c.border.bottom.style or ""]
                d["align"] = {"h": c.alignment.horizontal or "", "v": c.alignment.vertical or "",
                              "wrap": bool(c.alignment.wrap_text)}
                cells[c.coordinate] = d
        rows = {}
        for k, dim in ws.row_dimensions.items():
            if dim.ht is not None or dim.hidden:
                rows[str(k)] = {"height": dim.ht, "hidden": bool(dim.hidden)}
        widths = {}
        for k, dim in ws.column_dimensions.items():
            if dim.customWidth or dim.width:
                widths[k] = dim.width
        footer = ws.oddFooter.center
        out["sheets"].append({
            "title": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "rows": rows,
            "widths": widths,
            "page": {
                "paperSize": ws.page_setup.paperSize,
                "orientation": ws.page_setup.orientation,
                "left": ws.page_margins.left, "right": ws.page_margins.right,
                "top": ws.page_margins.top, "bottom": ws.page_margins.bottom,
                "centerH": bool(ws.print_options.horizontalCentered),
                "footer": footer.text or "", "footerSize": footer.size,
            },
        })
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
