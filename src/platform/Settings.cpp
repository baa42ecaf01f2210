/*
 * Fills Settings from addresses compiled in as macros, or from one base address.
 */
#include "Settings.h"

Settings Settings::defaults()
{
    return {QUrl(QStringLiteral(TALVO_MAP_SERVER)), QUrl(QStringLiteral(TALVO_COUNTY_WEB)),
            QUrl(QStringLiteral(TALVO_STREET_IMAGERY)), QUrl(QStringLiteral(TALVO_PROBE_URL))};
}

Settings Settings::forBase(const QUrl &base)
{
    QUrl probe = base;
    // setPath replaces the path base had: /a/b becomes /probe, not /a/b/probe.
    probe.setPath(QStringLiteral("/probe"));
    return {base, base, base, probe};
}
