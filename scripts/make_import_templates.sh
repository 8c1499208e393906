#!/usr/bin/env bash
# Writes the sample sheets of the folder "导入模板" (BIFF8 workbooks, through
# Debian's python3-xlwt). Run again after changing a sample; the results are
# committed.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=tests/support/xls_tool.py
out="resources/导入模板"
mkdir -p "$out"

/usr/bin/python3 "$tool" write "$out/人员姓名导入格式.xls" <<'JSON'
{"rows": [
  ["姓名", "登记时间"],
  ["张三", {"datetime": "2024-01-02 08:30:00"}],
  ["李四", "2024-01-02 08:45:00"],
  ["王五", null]
]}
JSON

/usr/bin/python3 "$tool" write "$out/导入商品信息格式.xls" <<'JSON'
{"rows": [
  ["商品名称", "型号规格", "单位", "单价"],
  ["阿莫西林胶囊", "0.25g*24粒", "盒", 12.5],
  ["布洛芬缓释胶囊", "0.3g*20粒", "盒", 18],
  ["板蓝根颗粒", "10g*20袋", "包", 15.8]
]}
JSON
