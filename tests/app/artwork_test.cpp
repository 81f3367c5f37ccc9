// The client's pictures, read from the compiled resources as the views read
// them: each one must load, draw something at the size it is shown at and
// keep transparent what the layers beneath must show through. A contact sheet
// of all of them (and of the three connect-button faces) goes to
// <build>/screenshots/artwork.png for a look.

#include <QDir>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>

namespace {
// Which pixels expectShape requires to be fully transparent; Any checks none.
enum class Shape {
    Any,
    Round,  // drawn inside a circle: the corners stay transparent
    Hollow, // a ring over the centre disc: the corners and the middle stay transparent
};
// Light artwork is shown on the colour it is drawn over, so that it can be seen.
enum class Backdrop { Light, Brand, Grey };

// One picture as a view shows it: the path under the resource root, the size it is drawn at, and
// what the shape and contact-sheet checks expect of it. Shape and backdrop default to Any and
// Light.
struct Art {
    const char *path;
    int width;
    int height;
    Shape shape = Shape::Any;
    Backdrop backdrop = Backdrop::Light;
};

// A path may appear more than once, once per size it is shown at, since each size is rendered and
// checked on its own; PNG entries are read at their stored size, which must equal the listed one.
const Art kArtwork[] = {
    {"svg/home_bg_unconnect.svg", 225, 225, Shape::Round},
    {"svg/home_bg_connected.svg", 225, 225, Shape::Round},
    {"svg/home_bg_connect_center.svg", 124, 124, Shape::Round},
    {"svg/home_bg_connect_center_unconnect.svg", 124, 124, Shape::Round},
    {"svg/home_bg_power_unconnect.svg", 96, 96, Shape::Round, Backdrop::Grey},
    {"svg/home_bg_power.svg", 96, 96, Shape::Round, Backdrop::Brand},
    {"svg/home_icon_rotate_unconnect.svg", 160, 160, Shape::Hollow},
    {"svg/home_icon_rotate.svg", 160, 160, Shape::Hollow},
    {"svg/home_icon_logo.svg", 90, 25},
    {"svg/home_icon_smart.svg", 16, 16, Shape::Round},
    {"svg/home_icon_smart.svg", 30, 30, Shape::Round},
    {"svg/icon_img_error.svg", 20, 20},
    {"svg/icon_img_error.svg", 35, 35},
    {"svg/common_arrow_right.svg", 24, 24},
    {"svg/common_icon_eye_line.svg", 24, 24},
    {"svg/common_icon_eye_off_line.svg", 24, 24},
    {"svg/common_icon_clear.svg", 24, 24, Shape::Round},
    {"svg/common_icon_back.svg", 24, 24},
    {"svg/icon_check_selected.svg", 24, 24, Shape::Round},
    {"svg/icon_check_unselected.svg", 24, 24, Shape::Hollow},
    {"svg/icon_heart_filled.svg", 24, 24},
    {"svg/icon_heart_line.svg", 24, 24},
    {"svg/icon_heart_grey.svg", 24, 24},
    {"svg/icon_expand.svg", 24, 24},
    {"svg/tab_home.svg", 24, 24},
    {"svg/tab_home_active.svg", 24, 24},
    {"svg/tab_settings.svg", 24, 24},
    {"svg/tab_settings_active.svg", 24, 24},
    {"svg/suerneme.svg", 24, 24, Shape::Round},
    {"svg/suerneme.svg", 64, 64, Shape::Round},
    {"svg/setting_icon_device_new.svg", 22, 22},
    {"svg/setting_icon_feedback_new.svg", 22, 22},
    {"svg/setting_icon_invite_new.svg", 22, 22},
    {"svg/setting_icon_about_new.svg", 22, 22},
    {"svg/icon_person.svg", 24, 24},
    {"svg/icon_success.svg", 120, 120},
    {"images/icon_success.png", 240, 240},
    {"svg/common_logo.svg", 60, 60, Shape::Round},
    {"images/common_logo.png", 240, 240, Shape::Round},
    {"svg/invite_info_bg.svg", 375, 180},
    {"images/invite_info_bg.png", 750, 360},
    {"app_icon.svg", 256, 256, Shape::Round},
};

// Prefixes the compiled-resource root, so "svg/tab_home.svg" becomes ":/assets/svg/tab_home.svg".
QString resourcePath(const char *path) { return QStringLiteral(":/assets/") + QLatin1String(path); }

QString caption(const QString &path, int width)
{
    // Keeps the file name after the last slash and appends the width, e.g.
    // ":/assets/svg/icon_expand.svg" at 24 gives "icon_expand.svg (24)".
    return QStringLiteral("%1 (%2)").arg(path.section(QLatin1Char('/'), -1)).arg(width);
}

QImage renderSvg(const QString &path, QSize size)
{
    QSvgRenderer renderer(path);
    // A malformed or missing SVG yields a null image, which the caller's null check reports.
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32);
    // Starting fully transparent is what lets the shape checks see untouched corners as alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no target rectangle the drawing fills the whole image, stretching the viewBox to the
    // requested size; the test's aspect check catches SVGs this would squeeze.
    renderer.render(&painter);
    return image;
}

QImage load(const Art &art)
{
    const QString path = resourcePath(art.path);
    // SVGs are rendered at the listed size; raster files load as stored and are converted so that
    // pixel() returns ARGB with alpha for the shape checks.
    if (path.endsWith(QLatin1String(".svg")))
        return renderSvg(path, QSize(art.width, art.height));
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Something is drawn, and it is a picture rather than a filled rectangle.
void expectDrawn(const QImage &image, const std::string &name)
{
    // Counts pixels with any alpha above zero and collects the distinct ARGB values over the whole
    // image.
    int opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            opaque += qAlpha(pixel) > 0 ? 1 : 0;
            colours.insert(pixel);
        }
    // More than one percent must be non-transparent: a 24 × 24 icon needs over 5 of its 576
    // pixels.
    EXPECT_GT(opaque, image.width() * image.height() / 100) << name << ": nearly nothing drawn";
    // At least two distinct values are needed, so a single solid fill with no transparent pixels
    // fails.
    EXPECT_GT(colours.size(), 1) << name << ": one flat colour";
}

void expectShape(const QImage &image, Shape shape, const std::string &name)
{
    if (shape == Shape::Any)
        return;
    // Maximum x and y indices, so the four points checked are the outermost corner pixels.
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << name << ": corner not transparent";
    }
    if (shape == Shape::Hollow) {
        // For a 160-pixel ring the middle checked is (79, 79), the integer halves of the maximum
        // indices.
        EXPECT_EQ(qAlpha(image.pixel(w / 2, h / 2)), 0) << name << ": middle not transparent";
    }
}

// The connect button's faces as the home screen stacks them (200 × 200,
// layers centred, bottom first), with the label 75 from the bottom; drawn on a
// larger canvas, as the backgrounds reach past the stack.
QImage face(const char *background, double backgroundScale, const char *centre, const char *power,
            const char *ring, const QString &label)
{
    // A 250 × 250 canvas shifted by 25 on each axis centres the 200 × 200 stack and leaves room
    // for a background up to 250 across.
    QImage image(250, 250, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(25, 25);
    const auto layer = [&](const char *name, double size) {
        // Each layer is a square centred on (100, 100) in stack coordinates; the 96-pixel power
        // layer spans 52 to 148 on each axis.
        const QRectF box(100 - size / 2, 100 - size / 2, size, size);
        QSvgRenderer(resourcePath(name)).render(&painter, box);
    };
    // The background scale enlarges only this layer: at 1.1 it is 247.5 across, still inside the
    // canvas.
    layer(background, 225 * backgroundScale);
    layer(centre, 124);
    layer(power, 96);
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // A 20-pixel band from 115 to 135 centres the label at 125, which is 75 above the stack's
    // bottom at 200.
    painter.drawText(QRectF(0, 125 - 10, 200, 20), Qt::AlignCenter, label);
    // The ring is painted after the label, so it lies on top of the text.
    layer(ring, 160);
    return image;
}

class ContactSheet {
public:
    // The sheet is six 220-pixel cells wide and has as many rows as the count needs, rounded up:
    // 49 pictures need 9 rows, 1980 pixels tall.
    explicit ContactSheet(int count) : m_sheet(kColumns * kCell, ((count + kColumns - 1) / kColumns) * kCell, QImage::Format_ARGB32)
    {
        m_sheet.fill(QColor(0xF5, 0xF6, 0xF8));
    }

    // Small icons are shown at their size and, with `large`, four times larger beside it.
    void add(const QImage &image, const QImage &large, const QString &caption, Backdrop backdrop)
    {
        // Cells fill left to right, then down; the seventh picture (m_next 6) lands in column 0 of
        // row 1, at (0, 220).
        const QRect cell((m_next % kColumns) * kCell, (m_next / kColumns) * kCell, kCell, kCell);
        ++m_next;
        QPainter painter(&m_sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 6-pixel margin on three sides and 28 at the bottom leave a 208 × 186 tile and room
        // under it for the caption.
        const QRect tile = cell.adjusted(6, 6, -6, -28);
        const QColor tileColour = backdrop == Backdrop::Brand ? QColor(0x17, 0xB2, 0x6A)
                                  : backdrop == Backdrop::Grey ? QColor(0xB9, 0xBE, 0xC7)
                                                               : QColor(Qt::white);
        painter.fillRect(tile, tileColour);
        // fitted is the largest size with the image's aspect inside the tile less 12 pixels, i.e.
        // inside 196 × 174; a square image fits at 174 × 174.
        const QSize fitted = image.size().scaled(tile.size() - QSize(12, 12), Qt::KeepAspectRatio);
        // Without a large copy a picture is only shrunk, never enlarged: a 750 × 360 PNG is drawn
        // at 196 × 94, a 24 × 24 icon at its own size.
        const QSize shown = large.isNull() ? image.size().boundedTo(fitted) : image.size();
        if (!large.isNull()) {
            // The small and the large copy sit side by side with a 12-pixel gap, the pair centred
            // in the tile: for 24 and 96 the pair is 132 wide.
            const int left = tile.center().x() - (shown.width() + 12 + large.width()) / 2;
            painter.drawImage(QRect(QPoint(left, tile.center().y() - shown.height() / 2), shown), image);
            painter.drawImage(QPoint(left + shown.width() + 12, tile.center().y() - large.height() / 2), large);
        } else {
            painter.drawImage(QRect(tile.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), image);
        }
        QFont font;
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(QColor(0x1B, 0x1F, 0x2A));
        // The caption gets a 24-pixel band under the tile, 4 pixels in from each cell edge, and is
        // elided in the middle when wider.
        const QRect text(cell.left() + 4, tile.bottom() + 2, cell.width() - 8, 24);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(caption, Qt::ElideMiddle, text.width()));
    }

    void save() const
    {
        // The folder is made under the current working directory if it is missing; a failed save
        // fails the test through EXPECT_TRUE.
        const QString folder = QDir::current().filePath(QStringLiteral("screenshots"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("artwork.png"));
        EXPECT_TRUE(m_sheet.save(path));
        std::cout << "screenshot: " << path.toStdString() << std::endl;
    }

private:
    static constexpr int kColumns = 6;
    static constexpr int kCell = 220;
    QImage m_sheet;
    int m_next = 0;
};
} // namespace

TEST(Artwork, EveryPictureLoadsAndDrawsAtItsShownSize)
{
    const int iconCount = 4;
    const int faceCount = 3;
    // Room for every table entry, the four sizes expected in the .ico and the three button faces.
    ContactSheet sheet(int(std::size(kArtwork)) + iconCount + faceCount);

    for (const Art &art : kArtwork) {
        const std::string name = art.path;
        SCOPED_TRACE(name);
        const QString path = resourcePath(art.path);
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer renderer(path);
            // ASSERT returns from the whole test, so the remaining pictures and the sheet are
            // skipped after an undrawable SVG.
            ASSERT_TRUE(renderer.isValid()) << name << ": not a drawable SVG";
            // A viewBox of another shape would come out squeezed.
            const QRectF box = renderer.viewBoxF();
            // The viewBox's width-to-height ratio must be within 0.05 of the shown size's: the 375
            // × 180 entry needs a ratio near 2.083.
            EXPECT_NEAR(box.width() / box.height(), double(art.width) / art.height, 0.05) << name;
        }
        const QImage image = load(art);
        ASSERT_FALSE(image.isNull()) << name << ": cannot be read";
        // For SVGs this confirms the render size; for PNGs it checks the stored size against the
        // listed one.
        EXPECT_EQ(image.size(), QSize(art.width, art.height)) << name;
        expectDrawn(image, name);
        expectShape(image, art.shape, name);
        // Pictures at most 40 wide also get a copy four times larger on the sheet; SVGs are
        // re-rendered at that size instead of having their pixels enlarged, so a 35 × 35 icon gets
        // a sharp 140 × 140 copy.
        const bool small = art.width <= 40;
        const QImage large = !small                    ? QImage()
                             : path.endsWith(QLatin1String(".svg")) ? renderSvg(path, image.size() * 4)
                                                                    : image.scaled(image.size() * 4);
        sheet.add(image, large, caption(path, art.width), art.backdrop);
    }

    // The Windows icon holds one drawing per size the shell and the tray ask for.
    QImageReader icon(QStringLiteral(":/assets/app_icon.ico"));
    ASSERT_TRUE(icon.canRead()) << icon.errorString().toStdString();
    QList<int> sizes;
    // Each image embedded in the .ico is read in turn; each must be square, drawn and round, and
    // its width is recorded.
    for (int i = 0; i < icon.imageCount(); ++i) {
        ASSERT_TRUE(icon.jumpToImage(i));
        const QImage image = icon.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << "icon image " << i << ": " << icon.errorString().toStdString();
        EXPECT_EQ(image.width(), image.height());
        sizes << image.width();
        const std::string name = "app_icon.ico@" + std::to_string(image.width());
        expectDrawn(image, name);
        expectShape(image, Shape::Round, name);
        sheet.add(image, image.width() <= 40 ? image.scaled(image.size() * 4) : QImage(),
                  caption(QStringLiteral("app_icon.ico"), image.width()), Backdrop::Light);
    }
    // Sorted so the order inside the .ico does not matter; exactly these four sizes, no more and
    // no fewer, must be present.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, QList<int>({16, 32, 48, 256}));

    // The three faces use the layers the home screen stacks; only the connecting face draws its
    // background 10% larger.
    sheet.add(face("svg/home_bg_unconnect.svg", 1.0, "svg/home_bg_connect_center_unconnect.svg",
                   "svg/home_bg_power_unconnect.svg", "svg/home_icon_rotate_unconnect.svg", QStringLiteral("Connect")),
              QImage(), QStringLiteral("face: unConnected"), Backdrop::Light);
    sheet.add(face("svg/home_bg_connected.svg", 1.1, "svg/home_bg_connect_center.svg", "svg/home_bg_power.svg",
                   "svg/home_icon_rotate.svg", QStringLiteral("Connecting")),
              QImage(), QStringLiteral("face: connecting, breathing out"), Backdrop::Light);
    sheet.add(face("svg/home_bg_connected.svg", 1.0, "svg/home_bg_connect_center.svg", "svg/home_bg_power.svg",
                   "svg/home_icon_rotate.svg", QStringLiteral("Connected")),
              QImage(), QStringLiteral("face: connected"), Backdrop::Light);
    // Reached only when no ASSERT stopped the test earlier.
    sheet.save();
}
