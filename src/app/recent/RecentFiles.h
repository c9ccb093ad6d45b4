// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

// Every menu item the recent-file list creates is one of these, which is how
// the list finds its own items again. `number` is the 1-based place of the
// entry the item stands for; 0 on the separator and on the submenu item.
class RecentFileAction : public QAction {
    Q_OBJECT
public:
    explicit RecentFileAction(QObject* owner);
    ~RecentFileAction() override;

    std::uint8_t number = 0;

    // The submenu item owns its menu; it goes when the item goes.
    void setSubmenu(QMenu* submenu);

private:
    QPointer<QMenu> submenu_;
};

// `sender` is the clicked item; `name` the full file name stored for it.
using RecentFileClick = std::function<void(QObject* sender, const QString& name)>;

// The most recently used file names, most recent first, shown as numbered
// items "&1 name" at the end of a menu and kept in a profile file.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    explicit RecentFiles(QObject* owner);
    // Saves the list when autoSave is set.
    ~RecentFiles() override;

    std::uint8_t maximum() const { return maximum_; }
    void setMaximum(std::uint8_t value);
    bool removeOnClick() const { return removeOnClick_; }
    void setRemoveOnClick(bool value) { removeOnClick_ = value; }
    bool useSubmenu() const { return useSubmenu_; }
    void setUseSubmenu(bool value);
    const QString& submenuName() const { return submenuName_; }
    void setSubmenuName(const QString& value);
    const RecentFileClick& onItemClick() const { return onItemClick_; }
    void setOnItemClick(RecentFileClick value) { onItemClick_ = std::move(value); }
    // The menu the items go to; not owned, and forgotten when it is destroyed.
    QMenu* fileMenu() const { return fileMenu_; }
    void setFileMenu(QMenu* value);
    bool autoSave() const { return autoSave_; }
    void setAutoSave(bool value) { autoSave_ = value; }
    const QString& autoSaveName() const { return autoSaveName_; }
    // The INI file's name, taken whole.
    void setAutoSaveName(const QString& value) { autoSaveName_ = value; }
    const QString& autoSaveKey() const { return autoSaveKey_; }
    void setAutoSaveKey(const QString& value) { autoSaveKey_ = value.left(255); }

    // The owner calls this once it has set the properties: loads the list
    // when autoSave is set.
    void loaded();

    void addFile(const QString& name);
    virtual void rebuildMenu();
    void removeMenuItems();
    void itemClicked(QObject* sender);
    bool loadFromIni();
    bool saveToIni();

    const QStringList& entries() const { return entries_; }

private:
    // Where the items go: fileMenu when it has items, else the menu holding it.
    QWidget* container() const;

    std::uint8_t maximum_ = 5;
    bool removeOnClick_ = true;
    bool useSubmenu_ = false;
    QString submenuName_ = QStringLiteral("Reopen");
    RecentFileClick onItemClick_;
    QPointer<QMenu> fileMenu_;
    bool autoSave_ = true;
    QString autoSaveName_ = QStringLiteral("MyINI.INI");
    QString autoSaveKey_ = QStringLiteral("MRU Items");
    QStringList entries_;
};

// Cuts every line after its first "=", key and all; a line without one stays whole.
void StripKeys(QStringList& list);

// The caption of the entry at 0-based place index: "&", the number, a blank
// and the name, a name longer than 30 characters shortened to its first 11,
// "...\" (".../" for a name written with "/") and its file name part.
QString RecentFileCaption(int index, const QString& name);
