// Draws the app's pictures into assets/: every icon and skin picture in the variants for the
// density classes 160, 240 and 320, and the six splash pictures. Run after changing a
// drawing: cmake --build build --target render-assets
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>

namespace {

// The palette the drawings share. kInk is the default colour of ink(), so a change here recolours
// the outlines of nearly every icon at once.
const QColor kInk(0xf4, 0xf7, 0xfa);
const QColor kAccent(0xff, 0x9c, 0x2a);
const QColor kDeep(0x1d, 0x2b, 0x38);

using Draw = std::function<void(QPainter &, qreal w, qreal h)>;

// One row of the picture list. The renderer multiplies width and height by density / 160 and
// passes the resulting pixel size to draw, so a drawing must place everything by fractions of w
// and h; a fixed pixel offset would shift between densities.
struct Picture
{
    // Becomes the file's base name, so it must be unique in the list: a second picture of the same
    // name would overwrite the first.
    const char *name;
    int width; // in 160-dpi units
    int height;
    Draw draw;
};

// Round caps extend a line by half the pen width past both ends, so end points need that much room
// from the picture's edge. They also make a single drawPoint come out as a disc.
QPen ink(qreal w, QColor c = kInk)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void roundedPanel(QPainter &p, qreal w, qreal h, QColor top, QColor bottom, qreal radius,
                  QColor border)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    // The border grows with the picture but is at least one pixel wide: a 43-high button gets 1
    // px, and its 86-high variant for 320 gets 2 px.
    p.setPen(QPen(border, qMax<qreal>(1, h / 43)));
    // Half the border width, because a stroke is centred on its path. Without this inset the outer
    // half of the border would be cut off at the picture's edge.
    const qreal inset = qMax<qreal>(0.5, h / 86);
    p.drawRoundedRect(QRectF(inset, inset, w - 2 * inset, h - 2 * inset), radius, radius);
}

// The highlight over a button's upper half.
// An arrow across the picture, its head to the left (direction -1) or the right (1).
void historyArrow(QPainter &p, qreal w, qreal h, int direction)
{
    // The direction is also used as a factor below, so it must be exactly -1 or 1.
    const qreal tip = direction < 0 ? w * 0.18 : w * 0.82;
    const qreal tail = direction < 0 ? w * 0.84 : w * 0.16;
    // The barbs lie behind the tip, against the direction: to the left 0.18 + 0.3 = 0.48 of the
    // width, to the right 0.82 - 0.3 = 0.52.
    const qreal barb = tip - direction * w * 0.3;
    p.setPen(ink(w * 0.11, kAccent));
    p.drawLine(QPointF(tail, h * 0.5), QPointF(tip, h * 0.5));
    // Drawn as one polyline so that the two strokes share a rounded join at the tip, where the
    // shaft ends as well.
    p.drawPolyline(QPolygonF{{barb, h * 0.22}, {tip, h * 0.5}, {barb, h * 0.78}});
}

void glossFace(QPainter &p, qreal w, qreal h, int alpha)
{
    // White fades to nothing at half height and stays transparent below it. The shape reaches down
    // to 0.56 h, so its lower edge never shows.
    QLinearGradient g(0, 0, 0, h / 2);
    g.setColorAt(0, QColor(255, 255, 255, alpha));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The side margins are taken from h, not w, so they equal the top margin on a wide button.
    p.drawRoundedRect(QRectF(h * 0.06, h * 0.06, w - h * 0.12, h * 0.5), h * 0.15, h * 0.15);
}

const QList<Picture> &pictures()
{
    // Built on the first call and kept, so the passes for the three densities share one list. The
    // order of the rows affects only the order of writing.
    static const QList<Picture> list = {
        {"titlewindow_frame", 300, 160,
         [](QPainter &p, qreal w, qreal h) {
             roundedPanel(p, w, h, QColor(0x3b, 0x50, 0x66), QColor(0x16, 0x22, 0x2e), w * 0.03,
                          QColor(0x9a, 0xb0, 0xc4));
         }},
        {"button_back", 127, 43,
         [](QPainter &p, qreal w, qreal h) {
             roundedPanel(p, w, h, QColor(0x55, 0x6b, 0x80), QColor(0x2a, 0x38, 0x46), h * 0.18,
                          QColor(0x12, 0x1a, 0x22));
         }},
        {"button_face", 127, 43, [](QPainter &p, qreal w, qreal h) { glossFace(p, w, h, 70); }},
        {"titlewindow_button_back", 127, 43,
         [](QPainter &p, qreal w, qreal h) {
             roundedPanel(p, w, h, QColor(0xff, 0xa8, 0x40), QColor(0xc2, 0x5e, 0x00), h * 0.18,
                          QColor(0x5a, 0x2c, 0x00));
         }},
        {"titlewindow_button_face", 127, 43,
         [](QPainter &p, qreal w, qreal h) { glossFace(p, w, h, 90); }},
        {"app_background", 64, 64,
         [](QPainter &p, qreal w, qreal h) {
             p.fillRect(QRectF(0, 0, w, h), QColor(0xdf, 0xe4, 0xe0));
             // One pixel at 64, 1.5 at 96 and 2 at 128. Both lines run from edge to edge through
             // the middle, so copies laid side by side join into a continuous grid.
             p.setPen(QPen(QColor(0xc9, 0xd1, 0xcb), w / 64));
             p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
             p.drawLine(QPointF(w / 2, 0), QPointF(w / 2, h));
         }},
        {"close", 30, 30,
         [](QPainter &p, qreal w, qreal h) {
             p.setBrush(QColor(0x22, 0x22, 0x22));
             p.setPen(ink(w * 0.07));
             p.drawEllipse(QRectF(w * 0.06, h * 0.06, w * 0.88, h * 0.88));
             // The cross gets a heavier pen than the ring; the dark brush stays set but has no
             // effect on lines.
             p.setPen(ink(w * 0.11));
             p.drawLine(QPointF(w * 0.33, h * 0.33), QPointF(w * 0.67, h * 0.67));
             p.drawLine(QPointF(w * 0.67, h * 0.33), QPointF(w * 0.33, h * 0.67));
         }},
        {"search", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.1));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(w * 0.14, h * 0.14, w * 0.46, h * 0.46));
             p.setPen(ink(w * 0.14));
             // The ring's centre is 0.37 and its radius 0.23, so its lower right point lies near
             // 0.37 + 0.23 * 0.71 = 0.53. The handle starts at 0.55, close enough for the thick
             // strokes to merge.
             p.drawLine(QPointF(w * 0.55, h * 0.55), QPointF(w * 0.84, h * 0.84));
         }},
        {"compass", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
             QPainterPath north;
             north.moveTo(w * 0.5, h * 0.18);
             north.lineTo(w * 0.62, h * 0.5);
             north.lineTo(w * 0.38, h * 0.5);
             north.closeSubpath();
             QPainterPath south;
             south.moveTo(w * 0.5, h * 0.82);
             south.lineTo(w * 0.62, h * 0.5);
             south.lineTo(w * 0.38, h * 0.5);
             south.closeSubpath();
             // Without a pen the two needle halves meet exactly on their common base at half
             // height; an outline would overlap the other half.
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawPath(north);
             p.setBrush(kInk);
             p.drawPath(south);
         }},
        {"options", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.11));
             for (qreal y : {0.28, 0.5, 0.72})
                 p.drawLine(QPointF(w * 0.2, h * y), QPointF(w * 0.8, h * y));
         }},
        {"layers", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             // Painted from the lowest sheet up, so that each higher one covers part of the one
             // below. The accent-coloured sheet, i = 0, comes last and lies on top.
             for (int i = 2; i >= 0; --i) {
                 QPainterPath d;
                 // The centres fall at 0.66, 0.49 and 0.32 of the height. A sheet is 0.32 high and
                 // the step is only 0.17, so neighbours overlap.
                 const qreal y = h * (0.32 + 0.17 * i);
                 d.moveTo(w * 0.5, y - h * 0.16);
                 d.lineTo(w * 0.88, y);
                 d.lineTo(w * 0.5, y + h * 0.16);
                 d.lineTo(w * 0.12, y);
                 d.closeSubpath();
                 // The dark edge keeps the two lower sheets apart, as both are filled with kInk.
                 p.setPen(ink(w * 0.05, kDeep));
                 p.setBrush(i == 0 ? kAccent : kInk);
                 p.drawPath(d);
             }
         }},
        {"maps", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             // The corners run round the outline: along the top from left to right, then back
             // along the bottom. Another order would make the polygon cross itself.
             QPolygonF fold{{w * 0.1, h * 0.22},  {w * 0.37, h * 0.12}, {w * 0.63, h * 0.22},
                            {w * 0.9, h * 0.12},  {w * 0.9, h * 0.78},  {w * 0.63, h * 0.88},
                            {w * 0.37, h * 0.78}, {w * 0.1, h * 0.88}};
             p.setPen(ink(w * 0.06));
             p.setBrush(QColor(0x4f, 0x8f, 0x5a));
             p.drawPolygon(fold);
             // The two creases reuse corner points of the outline, so moving a corner means moving
             // its crease too.
             p.drawLine(QPointF(w * 0.37, h * 0.12), QPointF(w * 0.37, h * 0.78));
             p.drawLine(QPointF(w * 0.63, h * 0.22), QPointF(w * 0.63, h * 0.88));
         }},
        {"camera", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(w * 0.1, h * 0.3, w * 0.8, h * 0.52), w * 0.08, w * 0.08);
             // Stands on the body: 0.18 + 0.12 = 0.3, the body's top edge.
             p.drawRect(QRectF(w * 0.36, h * 0.18, w * 0.28, h * 0.12));
             p.drawEllipse(QPointF(w * 0.5, h * 0.56), w * 0.15, h * 0.15);
         }},
        {"tax", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
             QFont f;
             // Sized in pixels from the picture's height, so the sign scales with the density: 17
             // px in a 32 px icon, 35 px in a 64 px one.
             f.setPixelSize(int(h * 0.55));
             f.setBold(true);
             p.setFont(f);
             // Text takes the colour of the current pen, here still the one of the ring.
             p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("$"));
         }},
        {"deeds", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(w * 0.22, h * 0.1, w * 0.56, h * 0.8));
             for (qreal y : {0.3, 0.45, 0.6})
                 p.drawLine(QPointF(w * 0.32, h * y), QPointF(w * 0.68, h * y));
             p.setBrush(kAccent);
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(w * 0.62, h * 0.76), w * 0.09, h * 0.09);
         }},
        {"services", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             QPolygonF house{{w * 0.15, h * 0.5}, {w * 0.5, h * 0.16}, {w * 0.85, h * 0.5}};
             p.drawPolyline(house);
             p.drawRect(QRectF(w * 0.26, h * 0.48, w * 0.48, h * 0.38));
             // Set only after the walls are drawn, so that just the door is filled. The door ends
             // at 0.62 + 0.24 = 0.86, the same line as the walls.
             p.setBrush(kAccent);
             p.drawRect(QRectF(w * 0.44, h * 0.62, w * 0.12, h * 0.24));
         }},
        {"address", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             QPainterPath pin;
             pin.moveTo(w * 0.5, h * 0.9);
             pin.cubicTo(w * 0.2, h * 0.55, w * 0.18, h * 0.38, w * 0.2, h * 0.34);
             // Angles count anticlockwise from the right-hand side, so 180 with a sweep of -180
             // goes from the left over the top to the right. The arc starts at (0.2, 0.34), where
             // the curve before it ended; otherwise arcTo would add a connecting line.
             pin.arcTo(QRectF(w * 0.2, h * 0.06, w * 0.6, h * 0.56), 180, -180);
             // Mirrors the first curve about the middle (0.18 becomes 0.82) and returns to the
             // starting tip, which closes the outline.
             pin.cubicTo(w * 0.82, h * 0.38, w * 0.8, h * 0.55, w * 0.5, h * 0.9);
             p.setPen(ink(w * 0.06));
             p.setBrush(kAccent);
             p.drawPath(pin);
             p.setBrush(kInk);
             p.drawEllipse(QPointF(w * 0.5, h * 0.34), w * 0.1, h * 0.1);
         }},
        {"gps", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(w * 0.5, h * 0.5), w * 0.28, h * 0.28);
             // Each pair is the start and end of a tick, and each pass draws one vertical and one
             // horizontal tick. The inner ends, 0.22 and 0.78, touch the ring of radius 0.28
             // around 0.5.
             for (auto [a, b] : {std::pair{0.06, 0.22}, {0.78, 0.94}}) {
                 p.drawLine(QPointF(w * 0.5, h * a), QPointF(w * 0.5, h * b));
                 p.drawLine(QPointF(w * a, h * 0.5), QPointF(w * b, h * 0.5));
             }
             p.setBrush(kAccent);
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(w * 0.5, h * 0.5), w * 0.11, h * 0.11);
         }},
        {"identify", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
             p.setPen(ink(w * 0.11));
             p.drawLine(QPointF(w * 0.5, h * 0.45), QPointF(w * 0.5, h * 0.72));
             // The round cap turns this point into a dot as wide as the pen, 0.11 of the width.
             p.drawPoint(QPointF(w * 0.5, h * 0.29));
         }},
        {"streetview", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawEllipse(QPointF(w * 0.5, h * 0.2), w * 0.12, h * 0.12);
             p.drawRoundedRect(QRectF(w * 0.36, h * 0.36, w * 0.28, h * 0.34), w * 0.06, w * 0.06);
             p.setPen(ink(w * 0.06));
             p.setBrush(Qt::NoBrush);
             // Its top edge, 0.7, is where the body above ends (0.36 + 0.34), so the figure stands
             // on the ring's far side.
             p.drawEllipse(QRectF(w * 0.12, h * 0.7, w * 0.76, h * 0.2));
         }},
        {"select", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             QPolygonF parcel{{w * 0.14, h * 0.3},
                              {w * 0.62, h * 0.14},
                              {w * 0.86, h * 0.6},
                              {w * 0.4, h * 0.86}};
             p.setPen(ink(w * 0.08, QColor(0xff, 0x30, 0x30)));
             // Alpha 40 of 255 only tints the inside and lets whatever lies beneath show through.
             p.setBrush(QColor(255, 255, 255, 40));
             p.drawPolygon(parcel);
         }},
        {"back", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(ink(w * 0.12));
             p.drawPolyline(
                 QPolygonF{{w * 0.62, h * 0.2}, {w * 0.32, h * 0.5}, {w * 0.62, h * 0.8}});
         }},
        {"details", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
             p.setPen(ink(w * 0.12, Qt::white));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(
                 QPolygonF{{w * 0.42, h * 0.28}, {w * 0.64, h * 0.5}, {w * 0.42, h * 0.72}});
         }},
        {"forward", 32, 32,
         [](QPainter &p, qreal w, qreal h) {
             // The mirror image of "back": 0.62 becomes 0.38 and 0.32 becomes 0.68. Change both
             // together.
             p.setPen(ink(w * 0.12));
             p.drawPolyline(
                 QPolygonF{{w * 0.38, h * 0.2}, {w * 0.68, h * 0.5}, {w * 0.38, h * 0.8}});
         }},
        // The web page's history: arrows, apart from the chevron of the return buttons.
        {"history_back", 32, 32, [](QPainter &p, qreal w, qreal h) { historyArrow(p, w, h, -1); }},
        {"history_forward", 32, 32,
         [](QPainter &p, qreal w, qreal h) { historyArrow(p, w, h, 1); }},
    };
    return list;
}

// Paints a whole splash at its final pixel size. Lengths derive from the shorter side, so portrait
// and landscape versions of one size get equal cells and lettering. The order matters: background,
// grid, marked parcel, then text on top.
void drawSplash(QPainter &p, int w, int h)
{
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x24, 0x3a, 0x4f));
    sky.setColorAt(1, QColor(0x0f, 0x18, 0x22));
    p.fillRect(0, 0, w, h, sky);
    // A loose grid of parcels, brighter towards the middle.
    const qreal cell = qMin(w, h) / 9.0;
    // Starts one cell outside and runs past the far edge so that skewed parcels leave no bare
    // border. For a height of 810 and a cell of 53.3 the rows go from -1 to 16.
    for (int row = -1; row < h / cell + 1; ++row) {
        for (int col = -1; col < w / cell + 1; ++col) {
            const qreal dx = (col + 0.5) * cell - w / 2.0;
            const qreal dy = (row + 0.5) * cell - h / 2.0;
            // Falls off from 1 in the middle. In a corner of 1024 x 768 it is about exp(-2.9) =
            // 0.06, so the line alpha drops from nearly 140 to about 36.
            const qreal fade = std::exp(-(dx * dx + dy * dy) / (0.18 * w * h));
            // An irregular but repeatable shift, so every run gives the same picture. Row 2,
            // column 3 gives 53 % 5 = 3, thus 0.12 of a cell; the row and column at -1 can give
            // negative shifts.
            const qreal skew = ((row * 7 + col * 13) % 5) * cell * 0.04;
            QPolygonF parcel{{col * cell + skew, row * cell},
                             {(col + 1) * cell, row * cell + skew},
                             {(col + 1) * cell - skew, (row + 1) * cell},
                             {col * cell, (row + 1) * cell - skew}};
            p.setPen(QPen(QColor(0x7f, 0xa8, 0xc8, int(30 + 110 * fade)), qMax(1.0, cell / 60)));
            p.setBrush(QColor(0x7f, 0xa8, 0xc8, int(10 + 25 * fade)));
            p.drawPolygon(parcel);
        }
    }
    // One parcel picked out.
    const QRectF picked(w / 2.0 - cell * 0.5, h / 2.0 - cell * 1.9, cell, cell);
    // Set after the grid so that the mark covers its neighbours' lines.
    p.setPen(QPen(QColor(0xff, 0x30, 0x30), qMax(2.0, cell / 22)));
    p.setBrush(QColor(255, 80, 60, 60));
    p.drawRect(picked);

    QFont title;
    title.setPixelSize(int(qMin(w, h) * 0.11));
    title.setBold(true);
    p.setFont(title);
    p.setPen(kInk);
    // Starts 0.6 of a cell above the middle. The marked parcel ends 0.9 above it, which leaves a
    // gap of 0.3 of a cell; the subtitle hangs from this box's bottom edge.
    const QRectF titleBox(0, h / 2.0 - cell * 0.6, w, title.pixelSize() * 1.4);
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("TALVO Mobile"));
    QFont sub;
    sub.setPixelSize(int(qMin(w, h) * 0.04));
    p.setFont(sub);
    p.setPen(kAccent);
    p.drawText(QRectF(0, titleBox.bottom(), w, sub.pixelSize() * 2), Qt::AlignCenter,
               QStringLiteral("Real-estate parcels of Tarv County"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which chooses its platform plugin on construction.
    // With "offscreen" the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although no window is opened, because drawing text uses the application's fonts. It
    // also takes Qt's own options out of argc and argv, so the arguments are counted afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: render-assets ASSETS_DIR");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int density : {160, 240, 320}) {
        // Saving an image creates no directories. mkpath also creates missing parents, so the
        // output directory itself exists by the time the splashes are written.
        out.mkpath(QString::number(density));
        const qreal f = density / 160.0;
        for (const Picture &pic : pictures()) {
            // Halves round up: 127 x 43 at density 240 is 190.5 x 64.5 and becomes 191 x 65. The
            // drawing receives these rounded sizes.
            QImage image(QSize(qRound(pic.width * f), qRound(pic.height * f)),
                         QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it must be cleared before drawing.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            pic.draw(p, image.width(), image.height());
            // The painter has to finish before the image it paints on is saved.
            p.end();
            image.save(out.filePath(QStringLiteral("%1/%2.png").arg(density).arg(pic.name)));
        }
    }
    for (QSize s : {QSize(1024, 768), QSize(768, 1024), QSize(480, 810), QSize(810, 480),
                    QSize(960, 640), QSize(640, 960)}) {
        // Not cleared first, because drawSplash begins by filling the whole area; the format has
        // no transparency.
        QImage image(s, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawSplash(p, s.width(), s.height());
        p.end();
        image.save(out.filePath(QStringLiteral("splash%1x%2.png").arg(s.width()).arg(s.height())));
    }
    return 0;
}
