#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

// A number of a process's /proc files: `key` ("VmRSS:", "Pss:", "PPid:") in the file
// ("status", "smaps_rollup") of /proc/<pid>/; sizes there are in kilobytes. 0 when absent (a
// process gone holds nothing).
inline qint64 procKb(qint64 pid, const char *file, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// This process's resident memory.
inline double residentMiB()
{
    return double(procKb(getpid(), "status", "VmRSS:")) / 1024.0;
}
