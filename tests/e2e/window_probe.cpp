// A window that the desktop's own test drives. When Return is pressed it ends, with 0 when what was typed into it
// is its argument.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle("Probe");
    edit.resize(300, 40);
    QObject::connect(&edit, &QLineEdit::returnPressed,
                     [&] { application.exit(argc == 2 && edit.text() == QString::fromLocal8Bit(argv[1]) ? 0 : 1); });
    edit.show();
    return application.exec();
}
