/*
 * Builds the About dialog in code: a fixed-size, always-on-top tool window showing the product
 * name, the version, a sunken panel with credits and two links, and a build line beside an OK
 * button. The panel starts hidden. Link clicks go through the openLink member, which starts as a
 * call to QDesktopServices::openUrl. OK only hides the window, so the dialog and its widgets stay
 * alive.
 */
#include "shell/about_box.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace sb::shell {

namespace {

QLabel* makeLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The object name is what findChild and style-sheet selectors match on.
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* makeLink(const QString& caption, const char* address, const char* name, QWidget* parent)
{
    // The caption is HTML-escaped, so characters such as < show as text; the address is inserted
    // as given.
    QLabel* label = makeLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(QString::fromLatin1(address), caption.toHtmlEscaped()),
                              name, parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);  // TAboutBox::openLink decides
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      openLink([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("AboutBox"));
    setFixedSize(428, 303);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    ProductName = makeLabel(QStringLiteral("   Scrapbinder"), "ProductName", this);
    {
        QFont font = ProductName->font();
        font.setPointSize(24);
        font.setBold(true);
        font.setItalic(true);
        ProductName->setFont(font);
        QPalette palette = ProductName->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        ProductName->setPalette(palette);
    }
    layout->addWidget(ProductName);

    Version = makeLabel(QStringLiteral("      " SB_VERSION), "Version", this);
    {
        QFont font = Version->font();
        font.setPointSize(14);
        font.setBold(true);
        Version->setFont(font);
    }
    layout->addWidget(Version);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(10, 8, 10, 8);
    Credits = makeLabel(QStringLiteral("A clipboard manager for the desktop.\n"
                                       "Written by the Scrapbinder developers."),
                        "Credits", Panel1);
    panelLayout->addWidget(Credits);
    SupportLink = makeLink(QStringLiteral("support@scrapbinder.example.org"), kSupportAddress, "SupportLink", Panel1);
    panelLayout->addWidget(SupportLink);
    WebLink = makeLink(QStringLiteral("scrapbinder.example.org"), kWebAddress, "WebLink", Panel1);
    panelLayout->addWidget(WebLink);
    panelLayout->addStretch(1);
    for (QLabel* link : {SupportLink, WebLink})
        connect(link, &QLabel::linkActivated, this, [this](const QString& address) {
            if (openLink) openLink(QUrl(address));
        });
    // The splash shows the window without it; the About items show it.
    Panel1->hide();
    layout->addWidget(Panel1, 1);

    auto* bottom = new QHBoxLayout;
    BuildLine = makeLabel(QStringLiteral("Built with Qt " QT_VERSION_STR), "BuildLine", this);
    bottom->addWidget(BuildLine);
    bottom->addStretch(1);
    // setDefault makes Enter press this button while the dialog has focus.
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    // Hiding rather than closing keeps the dialog object, so showing it again reuses the same
    // widgets.
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::hide);
    bottom->addWidget(BitBtn1);
    // With Panel1 hidden the stretch keeps the lines at the top.
    layout->addStretch(0);
    layout->addLayout(bottom);
}

}  // namespace sb::shell
