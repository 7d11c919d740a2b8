// The help document: a Markdown guide typeset into a PDF at build time, offscreen.
//   orbix-helpdoc GUIDE.md OUT.pdf
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Loads the Markdown file named by the first argument into a text document and prints that to the
// PDF named by the second, leaving with 2 on a wrong argument count and 1 when the guide cannot be
// opened.
int main(int argc, char **argv)
{
    // Has to exist before the font and the document, whose text layout needs it. It also takes
    // Qt's own options out of argc, so the count tested next covers only what remains.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orbix-helpdoc GUIDE.md OUT.pdf\n");
        return 2;
    }
    QFile guide(QString::fromLocal8Bit(argv[1]));
    if (!guide.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "orbix-helpdoc: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(guide.readAll()));

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setTitle(QStringLiteral("ORBIX Editor"));
    writer.setCreator(QStringLiteral("orbix-helpdoc"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    document.print(&writer);
    return 0;
}
