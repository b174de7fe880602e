// Build tool: renders the application icon's SVG into square PNG files for the hicolor icon theme.
// render_icon <svg> <out-dir> <size>...  writes <out-dir>/<size>x<size>/apps/quarvel.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program name, the SVG and the output folder make three arguments, so at least one size
    // is required.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render_icon <svg> <out-dir> <size>...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        // A size that is not a positive number, such as abc, which reads as 0, ends with status 2;
        // sizes before it stay written.
        if (size <= 0) return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage is uninitialised, so it is cleared to transparent first.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // The painter is ended before saving so the image holds the finished drawing.
        painter.end();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/quarvel.png"))) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
