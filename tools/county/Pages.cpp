// Street imagery and the county's web pages: tax pages, building photos, deed documents.
#include "Services.h"
#include "StatePlane.h"

#include <QBuffer>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>

#include "Rng.h"

namespace {

// The search radius that streetView hands to streetNear; a point with no street inside it is
// answered with an empty JSON object.
constexpr double StreetViewReach = 80; // feet from a street centre line

// The title is escaped here, for both places it appears in, while the body goes in as it is:
// callers must escape whatever text they put into the body, and must not escape the title. Both
// values are filled in by one arg call, so a %1 or %2 inside the body is left alone.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<meta name=\"viewport\" content=\"width=device-width\"></head>"
                          "<body style=\"font-family:sans-serif\"><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

// One page: a heading, a text and, for maps and plans, a drawing frame.
QByteArray pdfDocument(const QString &title, const QString &creator, const QString &heading,
                       const QString &text, bool frame)
{
    QByteArray bytes;
    { // the document is complete once the painter, the writer and the buffer are gone
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buf);
        pdf.setTitle(title);
        pdf.setCreator(creator);
        // The resolution has to be set before the painter starts, since the viewport and the
        // offsets below count in its dots: at 150 per inch the margin of 100 is two thirds of an
        // inch.
        pdf.setResolution(150);
        QPainter p(&pdf);
        QFont f = p.font();
        f.setPointSize(20);
        p.setFont(f);
        const QRect area = p.viewport().adjusted(100, 100, -100, -100);
        p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, heading);
        f.setPointSize(11);
        p.setFont(f);
        p.drawText(area.adjusted(0, 150, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   text);
        if (frame) {
            p.setPen(QPen(Qt::black, 4));
            // The frame is sized from the width alone: an area 1000 dots wide gets a frame 800
            // wide and 600 high, starting 600 dots (4 inches) below the top margin.
            p.drawRect(
                QRect(area.left() + 100, area.top() + 600, area.width() - 200, area.width() - 400));
        }
    }
    return bytes;
}

// 125000 becomes "$125000.00": two decimals, and no thousands separators because QString::number
// ignores the locale.
QString money(double v)
{
    return QStringLiteral("$") + QString::number(v, 'f', 2);
}

// A building's photo, drawn from `key` ("dir/name") and captioned with `name`.
QByteArray photoJpeg(const QString &key, const QString &name)
{
    // Most photos are wider than tall; some are portraits.
    const std::uint32_t h = hash32(std::uint32_t(qHash(key)), 5);
    // Shape, wall and roof come from this one hash of the key; the name parameter is used just for
    // the caption. A hash ending in 3 gives a wide picture and wall 3, one ending in 8 a portrait
    // and also wall 3, as both remainders come from the last decimal digit.
    const bool wide = h % 10 < 7;
    QImage img(wide ? QSize(640, 480) : QSize(480, 640), QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(0.6, QColor(200, 225, 250));
    sky.setColorAt(0.61, QColor(90, 140, 70));
    sky.setColorAt(1, QColor(60, 110, 50));
    // A new QImage holds undefined pixels, so this fill must cover the whole picture before
    // anything else is drawn.
    p.fillRect(img.rect(), sky);
    const QColor walls[] = {
        {230, 220, 200}, {180, 90, 70}, {200, 200, 205}, {240, 240, 230}, {150, 160, 140}};
    const double w = img.width() * 0.7, ht = img.height() * 0.28;
    // For 640 by 480 the house is 448 wide and 134.4 high, with its left edge at 96 and its foot
    // at 297.6, a little below the horizon so that it stands on the grass.
    const QRectF house((img.width() - w) / 2, img.height() * 0.62 - ht, w, ht);
    p.fillRect(house, walls[h % 5]);
    QPolygonF roof({QPointF(house.left() - 20, house.top()),
                    QPointF(house.center().x(), house.top() - ht * 0.6),
                    QPointF(house.right() + 20, house.top())});
    p.setBrush(QColor(70 + int(h >> 8) % 60, 60, 55));
    // The roof gets no outline. The pen must be set again before the caption, because text is
    // drawn with the pen.
    p.setPen(Qt::NoPen);
    p.drawPolygon(roof);
    p.fillRect(
        QRectF(house.center().x() - w * 0.06, house.bottom() - ht * 0.55, w * 0.12, ht * 0.55),
        QColor(90, 60, 40));
    for (int k = 0; k < 2; ++k)
        p.fillRect(QRectF(house.left() + w * (k ? 0.72 : 0.12), house.top() + ht * 0.25, w * 0.16,
                          ht * 0.3),
                   QColor(60, 80, 110));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRectF(0, img.height() - 40, img.width(), 30), Qt::AlignCenter, name);
    // The painter would otherwise still be active on the image while it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

} // namespace

HttpReply Services::streetView(const HttpRequest &req) const
{
    // The parameter comes as "lat,lng", but StatePlane takes the longitude first. A missing,
    // unreadable or third part is answered with an empty JSON object, the same as a point with no
    // street in reach.
    const QStringList ll = req.param("ll").split(',');
    bool okLat = false, okLng = false;
    const double lat = ll.value(0).toDouble(&okLat), lng = ll.value(1).toDouble(&okLng);
    if (ll.size() != 2 || !okLat || !okLng)
        return HttpReply::json(QByteArray("{}"));
    QPointF onStreet;
    const int street =
        m_painter.streetNear(StatePlane::fromLonLat({lng, lat}), StreetViewReach, &onStreet);
    if (street < 0)
        return HttpReply::json(QByteArray("{}"));
    // The panorama sits on the street, at a 50-foot step, so nearby taps share it.
    const QPointF snapped(std::round(onStreet.x() / 50) * 50, std::round(onStreet.y() / 50) * 50);
    const QPointF pano = StatePlane::toLonLat(snapped);
    // Zero padding gives both numbers a fixed width, so two different points don't run together
    // into one id: (2103350, 741100) becomes TARV021033500741100.
    const QString panoId = QStringLiteral("TARV%1%2")
                               .arg(qint64(snapped.x()), 8, 10, QChar('0'))
                               .arg(qint64(snapped.y()), 7, 10, QChar('0'));
    // As the lookup service writes them: the position as texts.
    const QJsonObject location{{"lat", QString::number(pano.y(), 'f', 6)},
                               {"lng", QString::number(pano.x(), 'f', 6)},
                               {"panoId", panoId},
                               {"description", m_county.streets[street].fullName}};
    return HttpReply::json(QJsonDocument(QJsonObject{{"Location", location}}));
}

HttpReply Services::viewer(const HttpRequest &req) const
{
    const QString ll = req.param("ll").toHtmlEscaped();
    const QString pano = req.param("panoid").toHtmlEscaped();
    // One arg call fills in both values, so a %2 sent in panoid isn't replaced by the position.
    // Both were escaped above because page takes its body as it is.
    return HttpReply::html(
        page(QStringLiteral("Street View"),
             QStringLiteral("<p>Panorama <b>%1</b> at %2</p>"
                            "<div style=\"height:60vh;background:linear-gradient(#8ab4f8,#cde2ff "
                            "55%,#7a7a72 55%,#4d4d48)\"></div>")
                 .arg(pano, ll)));
}

HttpReply Services::index(const HttpRequest &req) const
{
    Q_UNUSED(req);
    return HttpReply::html(
        page(QStringLiteral("Tarv County local services"),
             QStringLiteral("<p>%1 parcels, %2 accounts, %3 streets.</p>"
                            "<p><a href=\"/talvo_mobile/config.txt\">Layer configuration</a> · "
                            "<a href=\"/ArcGIS/rest/services?f=json\">Map services</a></p>")
                 .arg(m_county.parcels.size())
                 .arg(m_county.accounts.size())
                 .arg(m_county.streets.size())));
}

HttpReply Services::taxPage(const HttpRequest &req) const
{
    const QString reid = req.param("id");
    const County::Account *a = m_county.account(reid);
    if (!a)
        return HttpReply::html(
            page(QStringLiteral("Account not found"),
                 QStringLiteral("<p>No real estate account %1.</p>").arg(reid.toHtmlEscaped())));
    // The cells are escaped here because page won't do it. The id in the link is percent-encoded
    // instead, so that a space or an ampersand in it stays part of the parameter.
    const QString body =
        QStringLiteral("<table>"
                       "<tr><th align=left>Real Estate ID</th><td>%1</td></tr>"
                       "<tr><th align=left>PIN</th><td>%2</td></tr>"
                       "<tr><th align=left>Owner</th><td>%3</td></tr>"
                       "<tr><th align=left>Site Address</th><td>%4</td></tr>"
                       "<tr><th align=left>Land Value</th><td>%5</td></tr>"
                       "<tr><th align=left>Building Value</th><td>%6</td></tr>"
                       "<tr><th align=left>Total Value</th><td>%7</td></tr>"
                       "</table><p><a href=\"/realestate/Bill.asp?id=%8\">Tax bills</a></p>")
            .arg(a->reid.toHtmlEscaped(), a->detailsPin.toHtmlEscaped(), a->owner.toHtmlEscaped(),
                 a->siteAddress.toHtmlEscaped(), money(a->landVal), money(a->bldgVal),
                 money(a->totalVal), QString::fromUtf8(QUrl::toPercentEncoding(a->reid)));
    return HttpReply::html(page(QStringLiteral("Real Estate Account %1").arg(a->reid), body));
}

HttpReply Services::billPage(const HttpRequest &req) const
{
    const QString reid = req.param("id");
    const County::Account *a = m_county.account(reid);
    if (!a)
        return HttpReply::html(page(QStringLiteral("Account not found"), QString()));
    QString rows;
    // The amounts are worked out, not stored: 0.85% of the total value, lowered by 2% of that for
    // each year before 2014. A total of 200000 gives 1700.00 for 2014 and 1564.00 for 2010.
    for (int year = 2014; year >= 2010; --year)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>Paid</td></tr>")
                    .arg(year)
                    .arg(money(a->totalVal * 0.0085 * (1 - (2014 - year) * 0.02)));
    return HttpReply::html(page(QStringLiteral("Tax Bills %1").arg(a->reid),
                                "<table><tr><th>Year</th><th>Amount</th><th>Status</th></tr>" +
                                    rows + "</table><p><a href=\"/realestate/Account.asp?id=" +
                                    QString::fromUtf8(QUrl::toPercentEncoding(a->reid)) +
                                    "\">Account</a></p>"));
}

HttpReply Services::photo(const QString &dir, const QString &name)
{
    const QString key = dir + '/' + name;
    // Checked before the cache, so that a picture is drawn and kept just for known paths and
    // unknown names take no room.
    if (!m_photoPaths.contains(key))
        return HttpReply::notFound();
    return HttpReply::bytes(cachedBytes(m_documents, key, [&] { return photoJpeg(key, name); }),
                            "image/jpeg");
}

HttpReply Services::deedDocument(const HttpRequest &req)
{
    const QString docId = req.param("docid");
    const auto found = m_deedByDocument.constFind(docId);
    // The table holds an index into the deeds, so the iterator is compared with the end before it
    // is used.
    const County::Deed *deed = found == m_deedByDocument.cend() ? nullptr : &m_county.deeds[*found];
    if (!deed)
        return HttpReply::html(
            page(QStringLiteral("Document not found"),
                 QStringLiteral("<p>No recorded document %1.</p>").arg(docId.toHtmlEscaped())));
    // m_documents also holds photos and plans; the "pdf/" prefix keeps a deed from sharing a key
    // with a plan of the same name.
    const QByteArray bytes = cachedBytes(m_documents, QStringLiteral("pdf/") + docId, [&] {
        // A document number equal to the deed's bomDocNum is drawn as a map with a frame, another
        // one as a deed. The account may be missing, and then grantee and property stay empty.
        const bool map = deed->bomDocNum == docId;
        const County::Account *a = m_county.account(deed->reid);
        return pdfDocument(
            (map ? QStringLiteral("Recorded map ") : QStringLiteral("Deed ")) + docId,
            QStringLiteral("Tarv County Register of Deeds"),
            map ? QStringLiteral("RECORDED MAP")
                : QStringLiteral("NORTH CAROLINA GENERAL WARRANTY DEED"),
            QStringLiteral("Document %1\nBook %2, Page %3, recorded %4\nReal Estate ID "
                           "%5\nGrantee: %6\nProperty: %7")
                .arg(docId, deed->deedBook, deed->deedPage, deed->deedDate, deed->reid,
                     a ? a->owner : QString(), a ? a->siteAddress : QString()),
            map);
    });
    return HttpReply::bytes(bytes, "application/pdf");
}

HttpReply Services::developmentPlan(const QString &name)
{
    // The lookup is in lower case, so m_planByDocument must be filled that way. The cache key is
    // the stored key, so requests for PLAN7.PDF and plan7.pdf share one document.
    const auto found = m_planByDocument.constFind(name.toLower());
    if (found == m_planByDocument.cend())
        return HttpReply::notFound();
    const QByteArray bytes = cachedBytes(m_documents, QStringLiteral("plan/") + found.key(), [&] {
        const QVariantMap &plan = m_county.serviceFeatures[*found].attributes;
        return pdfDocument(
            QStringLiteral("Development plan ") + plan.value("CASE").toString(),
            QStringLiteral("Tarv County Planning"), plan.value("PLAN_NAME").toString(),
            QStringLiteral("Case %1 (%2)\nStatus: %3")
                .arg(plan.value("CASE").toString(), plan.value("CASE_YEAR").toString(),
                     plan.value("STATUS").toString()),
            true);
    });
    return HttpReply::bytes(bytes, "application/pdf");
}
