// Writes the picture a slip prints while no other is chosen: a green cross
// in a green ring on white, 128 × 128, 24-bit. Usage: make_logo OUT.bmp
#include "tools/OutputPathArgument.h"

#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Size = 128;
constexpr double Centre = (Size - 1) / 2.0;
const QColor Green(0x1a, 0x8f, 0x4a);

// Anti-aliased coverage of a pixel by a shape given as a signed distance
// (negative inside).
double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

double ringDistance(double x, double y)
{
    const double r = std::hypot(x - Centre, y - Centre);
    return std::abs(r - 56.0) - 5.0;
}

double crossDistance(double x, double y)
{
    const double dx = std::abs(x - Centre), dy = std::abs(y - Centre);
    const double arm = 36.0, half = 12.0;
    const double horizontal = std::max(dx - arm, dy - half);
    const double vertical = std::max(dx - half, dy - arm);
    return std::min(horizontal, vertical);
}

QRgb mix(double amount)
{
    auto channel = [&](int c) { return int(std::lround(255 + (c - 255) * amount)); };
    return qRgb(channel(Green.red()), channel(Green.green()), channel(Green.blue()));
}

} // namespace

int main(int argc, char **argv)
{
    int status = 0;
    const char *path = outputPathArgument(argc, argv, "make_logo OUT.bmp", &status);
    if (!path)
        return status;
    QImage picture(Size, Size, QImage::Format_RGB888);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            picture.setPixel(x, y, mix(std::max(coverage(ringDistance(x, y)), coverage(crossDistance(x, y)))));
    QImageWriter writer(QString::fromLocal8Bit(path), "bmp");
    if (!writer.write(picture)) {
        std::fprintf(stderr, "make_logo: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
