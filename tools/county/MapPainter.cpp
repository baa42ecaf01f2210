/*
 * Turns the county data into images and answers spatial queries on it. The constructor sorts the
 * parcels into a grid of square cells, which parcelsIn reads for the drawing code. render picks
 * the background, has aerial and elevation pixels filled directly, then opens a painter in map
 * feet for the vector looks. Feet per pixel, passed along as res, decides which details appear and
 * how wide lines get. Each vector look draws its text after resetting the map transform, because
 * map y grows upward and would mirror the letters.
 */
#include "MapPainter.h"

#include "CountyGeometry.h"
#include "Rng.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using MapCatalog::Look;

namespace {

// The call made last applies first: a point is shifted so that the extent's north-west corner
// becomes the origin, then scaled with y flipped. For an extent of 0..1000 by 0..500 drawn at 200
// x 100, the map point (500, 500) lands at (100, 0), as bottom() is the largest y and so the north
// edge.
QTransform mapToImage(const QRectF &extent, QSizeF size)
{
    QTransform t;
    t.scale(size.width() / extent.width(), -size.height() / extent.height());
    t.translate(-extent.left(), -extent.bottom());
    return t;
}

// A cell number as a hash input, wrapped to 32 bits: a client's extent can lie far beyond the
// range of any integer.
std::uint32_t wrapped(double cell)
{
    // fmod keeps the sign and the unsigned cast wraps it, so -1 becomes 4294967295 and
    // neighbouring cells stay consecutive across zero. Infinity and NaN give 0, since casting them
    // to an integer is undefined.
    return std::isfinite(cell) ? std::uint32_t(std::int64_t(std::fmod(cell, 4294967296.0))) : 0;
}

// Value noise from 0 to 1: hashes the four corners of the cell around the point and blends them.
// It depends on map position and salt alone, so adjoining tiles meet without a seam.
double smoothNoise(double x, double y, double cell, std::uint32_t salt)
{
    const double gx = x / cell, gy = y / cell;
    const double fx = std::floor(gx), fy = std::floor(gy);
    const auto ix = wrapped(fx), iy = wrapped(fy);
    auto h = [&](std::uint32_t a, std::uint32_t b) {
        return (hash32(a, b, salt) & 0xFFFF) / 65535.0;
    };
    double tx = gx - fx, ty = gy - fy;
    // Smoothstep flattens the slope at the cell edges, which would show as creases with a linear
    // blend: 0.25 becomes 0.15625, while 0, 0.5 and 1 stay put.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = h(ix, iy) + (h(ix + 1, iy) - h(ix, iy)) * tx;
    const double b = h(ix, iy + 1) + (h(ix + 1, iy + 1) - h(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

int aerialYear(Look look)
{
    switch (look) {
    case Look::Aerial1999:
        return 1999;
    case Look::Aerial2005:
        return 2005;
    case Look::Aerial2010:
        return 2010;
    default:
        return 2013;
    }
}

// A pen width in image pixels of the painter's device: an image asked at a higher dpi gets lines
// that much wider, as it gets larger text.
double deviceWidth(const QPainter &p, double width)
{
    return width * p.device()->devicePixelRatio();
}

// A cosmetic pen keeps its width under the world transform, which would otherwise take the width
// as feet. It skips the device pixel ratio as well, hence deviceWidth.
QPen cosmetic(const QPainter &p, const QColor &c, double width)
{
    QPen pen(c, deviceWidth(p, width));
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Width in pixels of something `feet` wide, never thinner than `minimum`.
double px(double feet, double res, double minimum)
{
    // A 40 ft street is 4 pixels wide at 10 ft per pixel; at 100 it would shrink to 0.4, so the
    // minimum takes over.
    return std::max(minimum, feet / res);
}

// Centres the text on `at`, which is in the painter's current units, so callers map the point and
// reset the map transform first. The font is set before save() and therefore stays on the painter
// afterwards; pen, brush and transform are restored.
void drawText(QPainter &p, const QPointF &at, const QString &text, const QColor &color,
              int pixelSize, double angle = 0, bool halo = true)
{
    QFont f = p.font();
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.save();
    p.translate(at);
    p.rotate(angle);
    const QRectF box = QFontMetricsF(f).boundingRect(text);
    // drawText wants the baseline, not the middle; a quarter of the box height below the point
    // roughly centres the letters vertically.
    const QPointF origin(-box.width() / 2, box.height() / 4);
    if (halo) {
        QPainterPath path;
        path.addText(origin, f, text);
        // The outline is stroked before the letters go on top, so about half of its 3 units shows
        // around them.
        p.setPen(QPen(QColor(255, 255, 255, 200), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.setPen(color);
    p.drawText(origin, text);
    p.restore();
}

} // namespace

// Keeps a reference to the county, which must outlive the painter, and files each parcel index
// under the cell holding its centre. The grid isn't updated later, so parcels must not be added,
// moved or reordered afterwards.
MapPainter::MapPainter(const County::Data &county) : m_county(county)
{
    const QRectF e = County::MapExtent;
    m_cols = int(std::ceil(e.width() / m_cell));
    m_rows = int(std::ceil(e.height() / m_cell));
    m_grid.resize(m_cols * m_rows);
    for (int i = 0; i < county.parcels.size(); ++i) {
        const QPointF c = county.parcels[i].bounds.center();
        // A centre 4500 ft from the left edge falls in column 2 with 2000 ft cells. Clamping puts
        // centres on or beyond the border into the edge cells instead of outside the grid.
        const int cx = std::clamp(int((c.x() - e.left()) / m_cell), 0, m_cols - 1);
        const int cy = std::clamp(int((c.y() - e.top()) / m_cell), 0, m_rows - 1);
        m_grid[cy * m_cols + cx] << i;
    }
}

// Scans the cells under the widened extent, then tests real bounds. Each parcel sits in one cell,
// so none is returned twice; the order follows the cells, not the parcel indexes.
QList<int> MapPainter::parcelsIn(const QRectF &extent) const
{
    QList<int> found;
    const QRectF e = County::MapExtent;
    // A parcel is filed by its centre alone, so one reaching into the extent may sit in the next
    // cell. The margin must stay at least as large as half the biggest parcel.
    const QRectF r = extent.normalized().adjusted(-300, -300, 300, 300); // parcels are < 300 ft
    // Clamped before the cast: a client's extent can lie far beyond any int of cells.
    const auto cell = [this](double offset, int count) {
        const double k = offset / m_cell;
        // An offset of 4500 ft gives cell 2, a negative one gives 0, and a huge one the last cell.
        // NaN fails both comparisons and gives 0.
        return k >= count - 1 ? count - 1 : k > 0 ? int(k) : 0;
    };
    const int x0 = cell(r.left() - e.left(), m_cols), x1 = cell(r.right() - e.left(), m_cols);
    const int y0 = cell(r.top() - e.top(), m_rows), y1 = cell(r.bottom() - e.top(), m_rows);
    // Clamping would turn an extent far outside the county into edge cells; leaving here spares
    // that scan.
    if (!CountyGeometry::overlaps(r, e))
        return found;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int i : m_grid[y * m_cols + x])
                if (CountyGeometry::overlaps(m_county.parcels[i].bounds, extent))
                    found << i;
    return found;
}

// Measures the distance to each segment of each street and returns the street's id, not its index.
// A distance equal to maxDistance still counts, and on a tie the later segment wins. onStreet is
// left untouched when nothing is near enough.
int MapPainter::streetNear(const QPointF &point, double maxDistance, QPointF *onStreet) const
{
    int best = -1;
    double bestDistance = maxDistance;
    for (const County::Street &s : m_county.streets) {
        for (int k = 0; k + 1 < s.line.size(); ++k) {
            const QPointF a = s.line[k], b = s.line[k + 1];
            const QPointF ab = b - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            // Position of the closest point along the segment, held between its ends. For a
            // segment from (0, 0) to (100, 0) and the point (130, 40), 1.3 becomes 1, so the
            // distance is 50 from (100, 0). A zero-length segment uses its start, which avoids
            // dividing by zero.
            const double t =
                len2 > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / len2, 0.0, 1.0) : 0.0;
            const QPointF q = a + t * ab;
            const double d = std::hypot(point.x() - q.x(), point.y() - q.y());
            if (d <= bestDistance) {
                bestDistance = d;
                best = s.id;
                if (onStreet)
                    *onStreet = q;
            }
        }
    }
    return best;
}

// With an empty `layers`, the parcel, label and services looks come out fully transparent, as
// everything they draw is tied to a layer id.
QImage MapPainter::render(Look look, const QRectF &extent, QSize size, const QSet<int> &layers,
                          double pixelRatio) const
{
    // These looks are laid over other maps and need an alpha channel; the rest fill the whole
    // picture.
    const bool transparent = look == Look::Parcels || look == Look::Labels ||
                             look == Look::Services || look == Look::Hydrography;
    QImage img(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(transparent ? QColor(Qt::transparent) : QColor(0xF2, 0xEF, 0xE9));
    // Drawn in units of 1/pixelRatio image pixels: lines and labels keep their size in dots.
    img.setDevicePixelRatio(pixelRatio);
    // A 512-pixel image at ratio 2 has 256 units; over 1024 ft that makes res 4, the same as a
    // 256-pixel image at ratio 1, so both show the same details.
    const QSizeF units = img.deviceIndependentSize();
    const double res = extent.width() / std::max(1.0, units.width());
    // These looks write pixels, and drawAerial opens its own painter on the image. They must
    // finish before the painter below begins, as an image takes one active painter at a time.
    switch (look) {
    case Look::Aerial1999:
    case Look::Aerial2005:
    case Look::Aerial2010:
    case Look::Aerial2013:
        drawAerial(img, look, extent);
        break;
    case Look::Elevation:
        drawElevation(img, extent);
        break;
    default:
        break;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setWorldTransform(mapToImage(extent, units));
    switch (look) {
    case Look::Base:
        drawBase(p, extent, res);
        break;
    case Look::Hydrography:
        drawHydrography(p, res, false);
        break;
    case Look::Parcels:
        drawParcels(p, extent, res, layers);
        break;
    case Look::Labels:
        drawLabels(p, extent, res, layers);
        break;
    case Look::Services:
        drawServices(p, extent, res, layers);
        break;
    default:
        break;
    }
    p.end();
    // The ratio only served the drawing; callers get an image whose size is counted in plain
    // pixels.
    img.setDevicePixelRatio(1);
    // Going through grey drops the colour of everything drawn, water and roofs included;
    // converting back keeps the format of the other opaque looks.
    if (look == Look::Aerial1999)
        return img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    return img;
}

// Paints in layers from the ground up: fields and woods pixel by pixel, then water, neighbourhood
// ground, streets, and houses when close enough.
void MapPainter::drawAerial(QImage &img, Look look, const QRectF &extent) const
{
    struct Palette
    {
        QColor field, forest;
        int texture;
    };
    const Palette pal = look == Look::Aerial2005   ? Palette{{184, 172, 124}, {74, 92, 56}, 18}
                        : look == Look::Aerial2010 ? Palette{{150, 168, 102}, {44, 82, 44}, 14}
                        : look == Look::Aerial2013 ? Palette{{128, 188, 92}, {30, 104, 42}, 10}
                                                   : Palette{{160, 160, 150}, {70, 74, 70}, 24};
    const double resX = extent.width() / img.width(), resY = extent.height() / img.height();
    // Only the fine grain depends on the year. The salts of the cover noise below are fixed, so
    // woods stay in the same place in each photo.
    const auto salt = std::uint32_t(look == Look::Aerial2013 ? 13 : aerialYear(look) % 100);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        // Samples at pixel centres; row 0 is the north edge, so y falls as rows go down.
        const double my = extent.bottom() - (y + 0.5) * resY;
        for (int x = 0; x < img.width(); ++x) {
            const double mx = extent.left() + (x + 0.5) * resX;
            const double cover =
                smoothNoise(mx, my, 2400, 7) * 0.7 + smoothNoise(mx, my, 600, 9) * 0.3;
            // Cover up to 0.45 is pure field and from 0.65 pure forest; 0.55 is an even mix.
            const double t = std::clamp((cover - 0.45) * 5, 0.0, 1.0);
            // One value per 12 ft square, from -texture to +texture: a texture of 18 takes the
            // remainder by 37, 0 to 36, less 18. The cast to int comes before the subtraction,
            // which would wrap if unsigned. All three channels share the value, so it changes
            // brightness rather than hue.
            const int grain =
                int(hash32(wrapped(mx / 12), wrapped(my / 12), salt) % (2 * pal.texture + 1)) -
                pal.texture;
            auto mix = [&](int a, int b) {
                return std::clamp(int(a + (b - a) * t) + grain, 0, 255);
            };
            line[x] = qRgb(mix(pal.field.red(), pal.forest.red()),
                           mix(pal.field.green(), pal.forest.green()),
                           mix(pal.field.blue(), pal.forest.blue()));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setWorldTransform(mapToImage(extent, img.deviceIndependentSize()));
    const double res = extent.width() / img.deviceIndependentSize().width();
    drawHydrography(p, res, true);
    const int year = aerialYear(look);
    // Cleared lots of the neighbourhoods built by the photo's year.
    for (const County::Neighbourhood &nb : m_county.neighbourhoods) {
        if (!nb.area.intersects(extent))
            continue;
        p.fillRect(nb.area, QColor(pal.field.red(), pal.field.green(), pal.field.blue(), 140));
    }
    for (const County::Street &s : m_county.streets) {
        // A street running straight along an axis has a bounding box without height or width, and
        // QRectF::intersects is false for such a box. The margin gives it an area and also covers
        // the drawn width.
        if (!s.line.boundingRect().adjusted(-100, -100, 100, 100).intersects(extent))
            continue;
        QPen pen(QColor(96, 96, 92), deviceWidth(p, px(s.highway ? 70 : 34, res, 1)));
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawPolyline(s.line);
    }
    if (res < 12) {
        p.setPen(Qt::NoPen);
        for (int i : parcelsIn(extent)) {
            const County::Parcel &parcel = m_county.parcels[i];
            const County::Account &a = m_county.accounts[parcel.accounts.first()];
            if (a.yearBuilt == 0 || a.yearBuilt > year)
                continue;
            // Seeded by the parcel index, so a house keeps its roof and depth in each tile and
            // photo year. Depth uses higher bits than the roof choice and runs from 45 to 64 ft.
            const std::uint32_t h = hash32(std::uint32_t(i), 77);
            static const QColor roofs[] = {
                {88, 84, 82}, {120, 72, 60}, {150, 150, 146}, {64, 68, 76}};
            p.setBrush(roofs[h % 4]);
            const QRectF b = parcel.bounds;
            const double w = std::min(b.width() * 0.55, 60.0), d = 45 + (h >> 8) % 20;
            // top() is the south edge here. A lot lying north of its street gets its house 30 ft
            // in from the south edge, any other lot 30 ft in from the north edge, so houses face
            // the street.
            const bool north = (b.top() > m_county.streets[parcel.street].line.first().y());
            const double y = north ? b.top() + 30 : b.bottom() - 30 - d;
            p.drawRect(QRectF(b.center().x() - w / 2, y, w, d));
        }
    }
}

// Shades invented terrain by its slope: three noise scales are summed into a height, and
// differences around each pixel give the steepness.
void MapPainter::drawElevation(QImage &img, const QRectF &extent) const
{
    const double resX = extent.width() / img.width(), resY = extent.height() / img.height();
    auto height = [](double x, double y) {
        return smoothNoise(x, y, 20000, 3) * 300 + smoothNoise(x, y, 5000, 4) * 80 +
               smoothNoise(x, y, 1200, 5) * 15;
    };
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double my = extent.bottom() - (y + 0.5) * resY;
        for (int x = 0; x < img.width(); ++x) {
            const double mx = extent.left() + (x + 0.5) * resX;
            // At least 50 ft, and a full pixel when zoomed out, so the slope matches the detail
            // that a pixel can show.
            const double step = std::max(resX, 50.0);
            const double dx = (height(mx + step, my) - height(mx - step, my)) / (2 * step);
            const double dy = (height(mx, my + step) - height(mx, my - step)) / (2 * step);
            // Flat ground gives 0.6, a grey of about 153. Ground falling to the east or rising to
            // the north is brighter, as if lit from the south-east; a rise of 1 in 100 to the east
            // drops it to 0.2.
            const double shade = std::clamp(0.6 + (-dx + dy) * 40, 0.0, 1.0);
            const int g = int(shade * 255);
            line[x] = qRgb(g, g, std::min(255, g + 10));
        }
    }
}

// Expects the map transform to be set, and leaves its own pen and an empty brush on the painter,
// so callers must set theirs afterwards.
void MapPainter::drawHydrography(QPainter &p, double res, bool aerial) const
{
    const QColor water = aerial ? QColor(52, 78, 84) : QColor(0xAA, 0xD3, 0xDF);
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    for (const QPolygonF &lake : m_county.lakes)
        p.drawPolygon(lake);
    p.setBrush(Qt::NoBrush);
    QPen pen(aerial ? water : QColor(0x7F, 0xB6, 0xD6), deviceWidth(p, px(25, res, 1)));
    pen.setCosmetic(true);
    p.setPen(pen);
    for (const QPolygonF &stream : m_county.streams)
        p.drawPolyline(stream);
}

void MapPainter::drawBase(QPainter &p, const QRectF &extent, double res) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE6, 0xE1, 0xD6));
    for (const County::Neighbourhood &nb : m_county.neighbourhoods)
        if (nb.area.intersects(extent))
            p.drawRect(nb.area);
    drawHydrography(p, res, false);
    if (res < 6) {
        p.setPen(cosmetic(p, QColor(0xC9, 0xB9, 0xA8), 1));
        p.setBrush(QColor(0xF4, 0xF1, 0xEA));
        for (int i : parcelsIn(extent))
            p.drawPolygon(m_county.parcels[i].ring);
    }
    p.setBrush(Qt::NoBrush);
    // All casings go down before any fill. In a single pass, the casing of a later street would
    // cut across earlier ones at each crossing. The extra 1.5 pixels leave 0.75 showing on either
    // side.
    for (int pass = 0; pass < 2; ++pass) {
        for (const County::Street &s : m_county.streets) {
            if (!s.line.boundingRect().adjusted(-200, -200, 200, 200).intersects(extent))
                continue;
            const double w = px(s.highway ? 80 : 40, res, s.highway ? 2.5 : 1);
            const QColor fill = s.highway ? QColor(0xF7, 0xC8, 0x73) : QColor(Qt::white);
            p.setPen(pass == 0 ? cosmetic(p, QColor(0xB4, 0xAC, 0xA0), w + 1.5)
                               : cosmetic(p, fill, w));
            p.drawPolyline(s.line);
        }
    }
    // Saved before the reset: points still go through the map transform, while letters are drawn
    // upright in image units.
    const QTransform t = p.worldTransform();
    p.resetTransform();
    // Street names come from the Labels service, which lies over the base map and the aerials
    // alike; drawn here too they would show twice, and cut at every tile edge.
    if (res < 0.8) {
        for (int i : parcelsIn(extent)) {
            const County::Parcel &parcel = m_county.parcels[i];
            drawText(p, t.map(parcel.bounds.center()), QString::number(parcel.stNum),
                     QColor(0x80, 0x70, 0x60), 9, 0, false);
        }
    }
    if (res >= 3 && res < 30) {
        for (const County::Neighbourhood &nb : m_county.neighbourhoods)
            if (nb.area.intersects(extent))
                drawText(p, t.map(nb.area.center()), nb.subdivision, QColor(0x70, 0x60, 0x50), 10);
    }
}

void MapPainter::drawParcels(QPainter &p, const QRectF &extent, double res,
                             const QSet<int> &layers) const
{
    using namespace MapCatalog;
    // Beyond 25 ft per pixel a 100 ft lot is under 4 pixels wide, and outlines would merge into a
    // solid patch.
    if (layers.contains(ParcelPolygons) && res <= 25) {
        p.setPen(cosmetic(p, QColor(0xE0, 0x40, 0x20), res < 3 ? 1.5 : 1));
        p.setBrush(Qt::NoBrush);
        for (int i : parcelsIn(extent))
            p.drawPolygon(m_county.parcels[i].ring);
    }
    if (layers.contains(Centerlines)) {
        p.setPen(cosmetic(p, QColor(0x55, 0x55, 0x55), 1));
        for (const County::Street &s : m_county.streets)
            if (s.line.boundingRect().adjusted(-10, -10, 10, 10).intersects(extent))
                p.drawPolyline(s.line);
    }
    const QTransform t = p.worldTransform();
    p.resetTransform();
    if (layers.contains(HouseNumbers) && res < 1) {
        for (int i : parcelsIn(extent))
            drawText(p, t.map(m_county.parcels[i].bounds.center()),
                     QString::number(m_county.parcels[i].stNum), QColor(0x90, 0x20, 0x10), 10);
    }
    if (layers.contains(SubdivisionNames) && res < 30) {
        for (const County::Neighbourhood &nb : m_county.neighbourhoods)
            if (nb.area.intersects(extent))
                drawText(p, t.map(nb.area.center()), nb.subdivision, QColor(0x90, 0x20, 0x10), 12);
    }
}

// Expects a painter with its transform already reset, and `t` as the map transform from before.
// Highways use their own colour and a larger size; `color` applies to local streets.
void MapPainter::drawStreetNames(QPainter &p, const QTransform &t, const QRectF &extent,
                                 bool highways, bool locals, const QColor &color) const
{
    for (const County::Street &s : m_county.streets) {
        if (!(s.highway ? highways : locals) ||
            !CountyGeometry::overlaps(s.line.boundingRect(), extent))
            continue;
        // Each name where the street crosses the middle of the view, along the street.
        const QRectF shown = s.line.boundingRect().adjusted(-1, -1, 1, 1).intersected(extent);
        const QLineF l(t.map(s.line.first()), t.map(s.line.last()));
        // Compares the two ends only, so a name is either level or turned to read upward, never
        // slanted.
        const bool horizontal = std::abs(l.dx()) >= std::abs(l.dy());
        drawText(p, t.map(shown.center()), s.fullName, s.highway ? QColor(0x80, 0x40, 0x00) : color,
                 s.highway ? 13 : 11, horizontal ? 0 : -90);
    }
}

void MapPainter::drawLabels(QPainter &p, const QRectF &extent, double res,
                            const QSet<int> &layers) const
{
    const QTransform t = p.worldTransform();
    p.resetTransform();
    // Here layer 2 holds the highways and layer 1 the local streets; highways stay named much
    // further out.
    drawStreetNames(p, t, extent, layers.contains(2) && res < 80, layers.contains(1) && res < 6,
                    QColor(0x20, 0x20, 0x20));
}

void MapPainter::drawServices(QPainter &p, const QRectF &extent, double res,
                              const QSet<int> &layers) const
{
    static const QColor colors[] = {{0, 0, 0},     {66, 133, 244}, {52, 168, 83},  {251, 188, 5},
                                    {234, 67, 53}, {155, 89, 182}, {26, 188, 156}, {230, 126, 34}};
    // Labels wait until all polygons are drawn; otherwise a later polygon could cover an earlier
    // name.
    QList<QPair<QPointF, QString>> labels;
    for (const County::ServiceFeature &f : m_county.serviceFeatures) {
        if (!layers.contains(f.layerId) || !f.ring.boundingRect().intersects(extent))
            continue;
        const QColor c = colors[f.layerId % 8];
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 60));
        p.setPen(cosmetic(p, c, 2));
        p.drawPolygon(f.ring);
        const QRectF b = f.ring.boundingRect();
        // Only shapes wider than 120 pixels are named: at 10 ft per pixel, more than 1200 ft.
        if (b.width() / res > 120) {
            const MapCatalog::Service *svc = MapCatalog::service("Services", "MapServer");
            const MapCatalog::Layer *layer = svc ? svc->layer(f.layerId) : nullptr;
            // The catalog says which attribute holds the name; a layer id it doesn't know is drawn
            // without a label.
            if (layer)
                labels << qMakePair(b.intersected(extent).center(),
                                    f.attributes.value(layer->displayField).toString());
        }
    }
    const QTransform t = p.worldTransform();
    p.resetTransform();
    for (const auto &[at, text] : labels)
        drawText(p, t.map(at), text, QColor(0x20, 0x20, 0x20), 11);
}
