// Writes the text on its desktop's clipboard to the file that its argument names, so that a test can see what a
// program it drives has copied.
#include <QApplication>
#include <QClipboard>
#include <QFile>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    // The copied text is Windows-1252, one byte to a character.
    out.write(QApplication::clipboard()->text().toLatin1());
    return out.flush() ? 0 : 1;
}
