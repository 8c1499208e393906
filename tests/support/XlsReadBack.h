#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QAbstractButton;
class ScriptedPrompts;

// Reading written worksheets back with the independent xlrd-based tool
// (tests/support/xls_tool.py), and writing workbooks with xlwt.

// Debian's python, which has xlrd and xlwt; empty when there is none.
QString xlsToolPython();
// Runs the tool with the arguments and input; its standard output.
QByteArray runXlsTool(const QStringList &arguments, const QByteArray &input = {});
// The first sheet as xlrd reads it: {"nrows", "ncols", "cells"}.
QJsonObject readXlsBack(const QString &path);
// One cell of a read-back sheet: [kind, value]; an empty array outside the sheet.
QJsonArray xlsCell(const QJsonObject &sheet, int row, int column);

// Clicks an export button and answers its file dialog with a new file in
// folder; the path written, or empty when no file was written.
QString exportToNewFile(ScriptedPrompts &prompts, const QString &folder, QAbstractButton *button);
