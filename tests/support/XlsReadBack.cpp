/*
 * Drives the Python xls tool for tests: picks the interpreter, runs the tool with arguments and
 * standard input, and reads its JSON dump of a sheet back. exportToNewFile queues the answer to
 * the file dialog, clicks the export button and reports whether the file appeared.
 */
#include "support/XlsReadBack.h"

#include "support/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

QString xlsToolPython()
{
    // The system interpreter is preferred; otherwise the first python3 on the search path, or
    // empty when there is none.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QByteArray runXlsTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(xlsToolPython(), QStringList{QStringLiteral(KQR_SOURCE_DIR "/tests/support/xls_tool.py")} + arguments);
    process.write(input);
    process.closeWriteChannel();
    // The tool gets 120 s; on a timeout or a non-zero exit a warning is logged, yet whatever
    // output there was is still returned.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qWarning() << "xls_tool failed:" << process.readAllStandardError();
    return process.readAllStandardOutput();
}

QJsonObject readXlsBack(const QString &path)
{
    // Output that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(runXlsTool({QStringLiteral("dump"), path})).object();
}

QJsonArray xlsCell(const QJsonObject &sheet, int row, int column)
{
    // An index outside the sheet gives an undefined value at each at(), so the result is an empty
    // array, not a crash.
    return sheet[QStringLiteral("cells")].toArray().at(row).toArray().at(column).toArray();
}

QString exportToNewFile(ScriptedPrompts &prompts, const QString &folder, QAbstractButton *button)
{
    // The counter gives every export in the process a new name: "export1.xls", then "export2.xls".
    static int exports = 0;
    const QString path = folder + QStringLiteral("export%1.xls").arg(++exports);
    // The answer is queued before the click, since the dialog opens inside click().
    prompts.answerText(path);
    button->click();
    return QFile::exists(path) ? path : QString();
}
