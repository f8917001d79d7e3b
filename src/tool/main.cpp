// Ravelin: the tool program that makes backups and mails clips for
// Scrapbinder. Its jobs arrive through "ziptool.ini" in the data folder.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ravelin"));
    auto* label = new QLabel(QStringLiteral("Ravelin makes backups and mails clips for Scrapbinder.\n"
                                            "Start its jobs from Scrapbinder's File and Web menus."));
    label->setMargin(16);
    window.setCentralWidget(label);
    window.show();
    return app.exec();
}
