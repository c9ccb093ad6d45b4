// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The desktop's own dialogs as the program shows them: titles, icons, button
// texts and what each answer gives back. Each dialog is inspected from a
// timer while it runs modally, then answered.
#include "platform/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs `act` on the modal dialog once it is up (polled, so that it runs
// inside the dialog's own event loop); fails the test if none comes.
void whenModal(std::function<void(QWidget*)> act)
{
    auto* clock = new QElapsedTimer;
    clock->start();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < 5000) return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (!modal) {
            ADD_FAILURE() << "no modal dialog came up";
            return;
        }
        // Should the answer not close the dialog (a name refused with a box
        // of its own, say), close what is open, so that the test fails
        // instead of hanging.
        QTimer::singleShot(3000, modal, [] {
            ADD_FAILURE() << "the dialog stayed open after its answer";
            for (int i = 0; i < 5; ++i)
                if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
        });
        act(modal);
    });
    poll->start();
}

QStringList buttonTexts(const QMessageBox* box)
{
    QStringList texts;
    for (const QAbstractButton* b : box->buttons()) texts << b->text();
    texts.sort();
    return texts;
}

QAbstractButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

TEST(QtPlatform, MessageBoxesHaveTheirTitleIconAndOneOkButton)
{
    struct Case {
        std::function<void(QtPlatform&)> show;
        const char* title;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {[](QtPlatform& p) { p.messageBox(QStringLiteral("text"), AlertKind::Warning); }, "Avertissement",
         QMessageBox::Warning},
        {[](QtPlatform& p) { p.messageBox(QStringLiteral("text"), AlertKind::Error); }, "Erreur",
         QMessageBox::Critical},
        {[](QtPlatform& p) { p.showException(QStringLiteral("text")); }, "Erreur", QMessageBox::Critical},
    };
    QtPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        bool seen = false;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->windowTitle(), c.title);
            EXPECT_EQ(box->text(), "text");
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(buttonTexts(box), QStringList{"OK"});
            box->buttons().first()->click();
        });
        c.show(platform);
        EXPECT_TRUE(seen);
    }
}

TEST(QtPlatform, TheQuestionSaysOuiOrNonAndGivesTheAnswer)
{
    QtPlatform platform;
    for (bool yes : {true, false}) {
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Confirmation");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(buttonTexts(box), (QStringList{"&Non", "&Oui"}));
            buttonWithText(box, yes ? QStringLiteral("&Oui") : QStringLiteral("&Non"))->click();
        });
        EXPECT_EQ(platform.question(QStringLiteral("Sure?")), yes);
    }
}

TEST(QtPlatform, TheInputBoxGivesTheTypedTextOrNothingWhenCancelled)
{
    QtPlatform platform;
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QInputDialog*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Caption");
            EXPECT_EQ(box->labelText(), "Prompt:");
            EXPECT_EQ(box->textValue(), "initial");
            EXPECT_EQ(box->okButtonText(), "OK");
            EXPECT_EQ(box->cancelButtonText(), "Annuler");
            box->setTextValue(QStringLiteral("1F"));
            buttonWithText(box, cancel ? QStringLiteral("Annuler") : QStringLiteral("OK"))->click();
        });
        const auto typed = platform.inputBox(QStringLiteral("Caption"), QStringLiteral("Prompt:"), QStringLiteral("initial"));
        if (cancel)
            EXPECT_FALSE(typed.has_value());
        else
            EXPECT_EQ(typed, std::optional<QString>(QStringLiteral("1F")));
    }
}

// Open reports a missing file itself, so the dialog must hand its name back.
TEST(QtPlatform, TheFileDialogReturnsTheNameOfAMissingFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    QtPlatform platform;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Fichier à traiter");
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Tous fichiers (*)"});
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "&Ouvrir");
        EXPECT_EQ(dialog->labelText(QFileDialog::Reject), "Annuler");
        dialog->selectFile(missing);
        // As the Open button does; queued, since a refusal would open a box
        // of its own from inside it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    const auto chosen = platform.openFileName(nullptr, QStringLiteral("Fichier à traiter"), QStringLiteral("Tous fichiers (*)"));
    EXPECT_EQ(chosen, std::optional<QString>(missing));

    whenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(platform.openFileName(nullptr, QStringLiteral("Fichier à traiter"), QStringLiteral("Tous fichiers (*)")).has_value());
}
