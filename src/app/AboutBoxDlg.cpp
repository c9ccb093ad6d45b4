/*
 * Builds a modal about box at fixed pixel positions: a sunken panel with the icon and two
 * captions, a read-only memo with the warning text, and an OK button that ends the dialog with
 * mrOk. The constructor does nearly all the work and calls FormCreate last, since that writes into
 * a label created earlier. The widgets are children of the dialog or of the panel, so Qt deletes
 * them along with it.
 */
#include "app/AboutBoxDlg.h"

#include "app/Dump.h"
#include "app/FormLook.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// The constructor joins these entries with line feeds, so an empty entry shows as a blank line and
// the empty last one leaves the text ending in a line break.
const QStringList TAboutBoxDialog::WarningLines = {
    QStringLiteral("** WARNING **"),
    QString(),
    QStringLiteral("This program is intended for experienced developers only, is supplied "),
    QStringLiteral("strictly on an \"as is\" basis, without any warranty of any kind, implied or "),
    QStringLiteral("otherwise, and the author will accept no responsibility for any damage of "),
    QStringLiteral("any kind, direct or indirect, which might result from its use."),
    QStringLiteral("Using TOLVEX is your own responsibility, and you do it at your own risk."),
    QString(),
    QStringLiteral("You should keep in mind that binary file editing is an extremely risky "),
    QStringLiteral("business even in the best possible circumstances, and that corrupted data "),
    QStringLiteral("can cause serious or even fatal damage to computer systems."),
    QString(),
    QStringLiteral("Never attempt to edit any file without having first made a back-up copy."),
    QStringLiteral("Never attempt to edit any file without an in-depth knowledge of its "),
    QStringLiteral("structure."),
    QString(),
    QStringLiteral("Also, editing copyrighted files is unlawful. It is a direct violation of copyright "),
    QStringLiteral("laws and should NEVER be attempted."),
    QString(),
};

TAboutBoxDialog::TAboutBoxDialog(QWidget* parent)
    : ModalDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tolvex..."));
    // Panel, memo and button are centred by hand on this width: 60 + 281 / 2, 14 + 373 / 2 and 163
    // + 75 / 2 all give 200.5, half of 401. A new width means moving all three.
    setFixedSize(401, 305);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(60, 8, 281, 165);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 41, 41);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/tolvex/tolvex32.xpm")));
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setAccessibleName(QStringLiteral("Tolvex icon"));

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    QPalette maroon = palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));

    Version = new QLabel(QStringLiteral("TOLVEX"), Panel1);
    Version->setGeometry(8, 10, 257, 17);
    Ligne2 = new QLabel(QStringLiteral("Hexadecimal File Editor"), Panel1);
    Ligne2->setGeometry(8, 30, 265, 17);
    for (QLabel* label : {Version, Ligne2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFont(labelFont);
        label->setPalette(maroon);
    }

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(163, 268, 75, 25);
    OKButton->setDefault(true);
    connectModalButton(OKButton, mrOk);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(14, 184, 373, 73);
    Memo1->setReadOnly(true);
    // Keeps the keyboard focus off the memo, so it stays with the OK button; the text can still be
    // scrolled with the mouse.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette face = Memo1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    face.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(face);
    Memo1->setPlainText(WarningLines.join(QLatin1Char('\n')));

    CentreOnScreen(this);
    FormCreate();
}

void TAboutBoxDialog::FormCreate()
{
    // Replaces the caption given in the constructor, so VersionText is what the user sees.
    Version->setText(VersionText);
}
