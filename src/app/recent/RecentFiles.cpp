// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/recent/RecentFiles.h"

#include "rtl/IniFile.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// An item's number counts to 255; entries beyond that stay in the list but get no item.
constexpr int MaxShown = 255;

void insertAt(QWidget* box, int position, QAction* item)
{
    const auto items = box->actions();
    box->insertAction(position < items.size() ? items[position] : nullptr, item);
}

} // namespace

RecentFileAction::RecentFileAction(QObject* owner)
    : QAction(owner)
{
}

RecentFileAction::~RecentFileAction()
{
    delete submenu_.data();
}

void RecentFileAction::setSubmenu(QMenu* submenu)
{
    submenu_ = submenu;
    setMenu(submenu);
}

void StripKeys(QStringList& list)
{
    for (QString& line : list) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) line.remove(0, eq + 1);
    }
}

QString RecentFileCaption(int index, const QString& name)
{
    QString text = name;
    if (text.size() > 30) {
        const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':')),
                                        name.lastIndexOf(QLatin1Char('/'))});
        const QString marker = name.contains(QLatin1Char('/')) ? QStringLiteral(".../") : QStringLiteral("...\\");
        text = name.left(11) + marker + name.mid(cut + 1);
    }
    // A "&" of the name is shown, not taken as the item's access key.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + QString::number(index + 1) + QLatin1Char(' ') + text;
}

RecentFiles::RecentFiles(QObject* owner)
    : QObject(owner)
{
}

RecentFiles::~RecentFiles()
{
    // A failed save is shown; it must not escape a destructor.
    if (autoSave_) RunGuarded([this] { saveToIni(); });
}

void RecentFiles::setMaximum(std::uint8_t value)
{
    if (value == maximum_) return;
    if (value < maximum_) {
        while (entries_.size() > value) entries_.removeLast();
        rebuildMenu();
    }
    maximum_ = value;
}

void RecentFiles::setUseSubmenu(bool value)
{
    if (value == useSubmenu_) return;
    useSubmenu_ = value;
    rebuildMenu();
}

void RecentFiles::setSubmenuName(const QString& value)
{
    const QString name = value.left(255);
    if (name == submenuName_) return;
    submenuName_ = name;
    if (useSubmenu_) rebuildMenu();
}

void RecentFiles::setFileMenu(QMenu* value)
{
    removeMenuItems();
    fileMenu_ = value;
    rebuildMenu();
}

void RecentFiles::loaded()
{
    if (autoSave_) loadFromIni();
}

void RecentFiles::addFile(const QString& name)
{
    // Exactly: BOOT.BIN and boot.bin are two files, each with its own entry.
    const qsizetype found = entries_.indexOf(name);
    if (found >= 0) {
        entries_.move(found, 0);
    } else {
        entries_.prepend(name);
        while (entries_.size() > maximum_) entries_.removeLast();
    }
    rebuildMenu();
}

QWidget* RecentFiles::container() const
{
    if (!fileMenu_) return nullptr;
    if (!fileMenu_->actions().isEmpty()) return fileMenu_;
    for (QObject* holder : fileMenu_->menuAction()->associatedObjects()) {
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder)) return static_cast<QWidget*>(holder);
    }
    return nullptr; // an empty menu that no menu holds: nowhere to show the list
}

void RecentFiles::rebuildMenu()
{
    if (!fileMenu_) return;
    removeMenuItems();
    if (entries_.isEmpty()) return;
    QWidget* box = container();
    if (!box) return;
    int position = box == fileMenu_ ? static_cast<int>(box->actions().size())
                                    : static_cast<int>(box->actions().indexOf(fileMenu_->menuAction()));

    auto* separator = new RecentFileAction(box);
    separator->setText(QStringLiteral("-"));
    separator->setSeparator(true);
    insertAt(box, position++, separator);

    QWidget* target = box;
    if (useSubmenu_) {
        auto* submenuItem = new RecentFileAction(box);
        submenuItem->setText(submenuName_);
        auto* submenu = new QMenu(submenuName_, box);
        submenuItem->setSubmenu(submenu);
        box->addAction(submenuItem);
        target = submenu;
        position = 0;
    }

    const int shown = std::min(static_cast<int>(entries_.size()), MaxShown);
    for (int i = 0; i < shown; ++i) {
        auto* item = new RecentFileAction(target);
        item->setText(RecentFileCaption(i, entries_[i]));
        item->number = static_cast<std::uint8_t>(i + 1);
        connect(item, &QAction::triggered, this, [this, item] { RunGuarded([this, item] { itemClicked(item); }); });
        insertAt(target, position++, item);
    }
}

void RecentFiles::removeMenuItems()
{
    QWidget* box = container();
    if (!box) return;
    const auto items = box->actions();
    for (auto i = items.size(); i-- > 0;) {
        if (auto* item = dynamic_cast<RecentFileAction*>(items[i])) {
            box->removeAction(item);
            // Later, not now: the item may be the one whose click is running.
            item->deleteLater();
        }
    }
}

void RecentFiles::itemClicked(QObject* sender)
{
    auto* item = dynamic_cast<RecentFileAction*>(sender);
    if (!item || item->number == 0 || item->number > entries_.size()) return;
    const int index = item->number - 1;
    const QString name = entries_[index];
    if (onItemClick_) onItemClick_(sender, name);
    if (!removeOnClick_) return;
    // The handler may have changed the list: remove the clicked name wherever
    // it now stands, and nothing when it is gone.
    const int at = index < entries_.size() && entries_[index] == name ? index : static_cast<int>(entries_.indexOf(name));
    if (at < 0) return;
    entries_.removeAt(at);
    rebuildMenu();
}

bool RecentFiles::loadFromIni()
{
    if (autoSaveName_.isEmpty() || autoSaveKey_.isEmpty()) return false;
    const rtl::IniFile ini(autoSaveName_);
    entries_ = ini.readSectionValues(autoSaveKey_);
    StripKeys(entries_);
    rebuildMenu();
    return true;
}

bool RecentFiles::saveToIni()
{
    if (autoSaveName_.isEmpty() || autoSaveKey_.isEmpty()) return false;
    rtl::IniFile ini(autoSaveName_);
    ini.eraseSection(autoSaveKey_);
    for (int i = 0; i < entries_.size(); ++i) {
        // A name with a line break cannot be a line of the file: it is not kept.
        if (rtl::HasLineBreak(entries_[i])) continue;
        ini.writeString(autoSaveKey_, QStringLiteral("F") + QString::number(i), entries_[i]);
    }
    ini.updateFile();
    return true;
}
