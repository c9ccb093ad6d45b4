// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/ui/AboutDialog.h"

#include "core/Texts.h"
#include "app/ui/WindowLook.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// The entries are joined with line breaks into one text, so an empty entry shows as a blank line
// between paragraphs.
const QStringList AboutDialog::WarningLines = {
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

AboutDialog::AboutDialog(QWidget* parent)
    : ModalDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tolvex..."));
    setFixedSize(401, 305);

    frame_ = new QFrame(this);
    frame_->setGeometry(60, 8, 281, 165);
    frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame_->setLineWidth(2);

    iconLabel_ = new QLabel(frame_);
    iconLabel_->setObjectName(QStringLiteral("iconLabel"));
    iconLabel_->setGeometry(8, 8, 41, 41);
    iconLabel_->setPixmap(QPixmap(QStringLiteral(":/tolvex/tolvex32.xpm")));
    iconLabel_->setScaledContents(true);
    iconLabel_->setAccessibleName(QStringLiteral("Tolvex icon"));

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    QPalette maroon = palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));

    versionLabel_ = new QLabel(QStringLiteral("TOLVEX"), frame_);
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
    versionLabel_->setGeometry(8, 10, 257, 17);
    titleLabel_ = new QLabel(QStringLiteral("Hexadecimal File Editor"), frame_);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setGeometry(8, 30, 265, 17);
    for (QLabel* label : {versionLabel_, titleLabel_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFont(labelFont);
        label->setPalette(maroon);
    }

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(163, 268, 75, 25);
    okButton_->setDefault(true);
    connectModalButton(okButton_, ModalResult::Ok);

    warningText_ = new QPlainTextEdit(this);
    warningText_->setObjectName(QStringLiteral("warningText"));
    warningText_->setGeometry(14, 184, 373, 73);
    warningText_->setReadOnly(true);
    warningText_->setFocusPolicy(Qt::NoFocus);
    warningText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    warningText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette face = warningText_->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    face.setColor(QPalette::Text, Qt::black);
    warningText_->setPalette(face);
    warningText_->setPlainText(WarningLines.join(QLatin1Char('\n')));

    CentreOnScreen(this);
    showVersion();
}

void AboutDialog::showVersion()
{
    versionLabel_->setText(VersionText);
}
