#pragma once
#include <QString>
#include <QtGlobal>

// Opens path with the access flags (O_RDONLY, O_RDWR) only when it names a
// regular file, without waiting, so that a named pipe or a device never holds
// the caller. The descriptor, or -1; size, when given, gets the file's size.
int openRegularFile(const QString &path, int access, qint64 *size = nullptr);
