// Renders the bitmaps the client ships (PNG pictures, the Windows icon) from
// their SVG sources under assets/. Argument: the checkout's root folder.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {
// One SVG source, the PNG it renders to and that PNG's pixel size, all relative to the checkout
// root.
struct Picture {
    const char *svg;
    const char *png;
    int width;
    int height;
};

const Picture pictures[] = {
    {"assets/svg/icon_success.svg", "assets/images/icon_success.png", 240, 240},
    {"assets/svg/common_logo.svg", "assets/images/common_logo.png", 240, 240},
    {"assets/svg/invite_info_bg.svg", "assets/images/invite_info_bg.png", 750, 360},
};

// Sizes rendered into the icon, smallest first; writeIcon pairs each entry with this list by
// index.
const int iconSizes[] = {16, 32, 48, 256};

// Returns a null image when the SVG cannot be loaded; otherwise the drawing is scaled to fill the
// whole size on a transparent background.
QImage render(const QString &svgPath, QSize size)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // Converted to straight alpha because dibEntry copies the channel values as they are, and the
    // PNG is saved from this image too.
    return image.convertToFormat(QImage::Format_ARGB32);
}

void append16(QByteArray &out, quint16 value)
{
    // ICO and DIB fields are little-endian whatever the host's byte order is.
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void append32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// A 32-bit DIB entry (colour rows bottom-up, then the 1-bit AND mask): the
// form every Windows version and resource compiler reads for small sizes.
QByteArray dibEntry(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    QByteArray out;
    // The 40-byte info header: its size, the width, the doubled height, one plane and 32 bits per
    // pixel, then six zero fields (no compression, default sizes, no palette).
    append32(out, 40);
    append32(out, w);
    append32(out, h * 2); // colour rows and mask rows
    append16(out, 1);
    append16(out, 32);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    // DIB rows run bottom-up, so the last scan line comes first, with each pixel written in blue,
    // green, red, alpha order.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            out.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append(char(qAlpha(p)));
        }
    }
    // Mask rows are padded to four bytes: width 16 gives (16+31)/32*4 = 4 bytes, and width 48
    // gives 8.
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// 256 px is stored as PNG, as Windows expects for that size.
QByteArray pngEntry(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

bool writeIcon(const QString &svgPath, const QString &icoPath)
{
    std::vector<QByteArray> entries;
    // If any size fails to render, the whole icon fails and no file is written.
    for (int size : iconSizes) {
        const QImage image = render(svgPath, QSize(size, size));
        if (image.isNull())
            return false;
        entries.push_back(size >= 256 ? pngEntry(image) : dibEntry(image));
    }
    QByteArray out;
    append16(out, 0);
    append16(out, 1); // icon
    append16(out, quint16(entries.size()));
    // The directory is a 6-byte header plus 16 bytes per entry, so with the four sizes the first
    // image starts at byte 70.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const int size = iconSizes[i];
        // Width and height are one byte each, so 256 is written as 0.
        out.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        out.append('\0').append('\0'); // no palette, reserved
        append16(out, 1);
        append16(out, 32);
        append32(out, quint32(entries[i].size()));
        append32(out, offset);
        offset += quint32(entries[i].size());
    }
    for (const QByteArray &entry : entries)
        out.append(entry);
    QFile file(icoPath);
    // True only when the file opened and every byte of the array reached it.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}
} // namespace

int main(int argc, char **argv)
{
    // Created before any rendering, because QPainter and the SVG renderer run inside a GUI
    // application object.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-art <checkout root>\n");
        return 2;
    }
    // The trailing slash lets the relative asset paths be appended directly.
    const QString root = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    int failures = 0;
    for (const Picture &picture : pictures) {
        const QImage image = render(root + QLatin1String(picture.svg), QSize(picture.width, picture.height));
        const bool ok = !image.isNull() && image.save(root + QLatin1String(picture.png), "PNG");
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", picture.png);
        failures += ok ? 0 : 1;
    }
    const bool iconOk = writeIcon(root + QStringLiteral("assets/app_icon.svg"), root + QStringLiteral("assets/app_icon.ico"));
    std::printf("%s assets/app_icon.ico\n", iconOk ? "wrote" : "FAILED");
    failures += iconOk ? 0 : 1;
    // Exits with 2 on a wrong argument count, 1 when any picture or the icon failed, and 0
    // otherwise.
    return failures == 0 ? 0 : 1;
}
