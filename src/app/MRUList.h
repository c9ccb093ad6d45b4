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
// the list finds its own items again. ItemNumber is the 1-based place of the
// entry the item stands for; 0 on the separator and on the submenu item.
class TMRUMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMRUMenuItem(QObject* owner);
    ~TMRUMenuItem() override;

    std::uint8_t ItemNumber = 0;

    // The submenu item owns its menu; it goes when the item goes.
    void setSubmenu(QMenu* submenu);

private:
    QPointer<QMenu> submenu_;
};

// Sender is the clicked item; AFilename the full file name stored for it.
using TMRUClick = std::function<void(QObject* Sender, const QString& AFilename)>;

// The most recently used file names, most recent first, shown as numbered
// items "&1 name" at the end of a menu and kept in a profile file.
class TMRUFileList : public QObject {
    Q_OBJECT
public:
    explicit TMRUFileList(QObject* owner);
    // Saves the list when AutoSave is set.
    ~TMRUFileList() override;

    std::uint8_t Maximum() const { return maximum_; }
    void setMaximum(std::uint8_t value);
    bool RemoveOnClick() const { return removeOnClick_; }
    void setRemoveOnClick(bool value) { removeOnClick_ = value; }
    bool UseSubmenu() const { return useSubmenu_; }
    void setUseSubmenu(bool value);
    const QString& SubmenuName() const { return submenuName_; }
    void setSubmenuName(const QString& value);
    const TMRUClick& OnMRUItemClick() const { return onMRUItemClick_; }
    void setOnMRUItemClick(TMRUClick value) { onMRUItemClick_ = std::move(value); }
    // The menu the items go to; not owned, and forgotten when it is destroyed.
    QMenu* FileMenu() const { return fileMenu_; }
    void setFileMenu(QMenu* value);
    bool AutoSave() const { return autoSave_; }
    void setAutoSave(bool value) { autoSave_ = value; }
    const QString& AutoSaveName() const { return autoSaveName_; }
    // The INI file's name, taken whole.
    void setAutoSaveName(const QString& value) { autoSaveName_ = value; }
    const QString& AutoSaveKey() const { return autoSaveKey_; }
    void setAutoSaveKey(const QString& value) { autoSaveKey_ = value.left(255); }

    // The owner calls this once it has set the properties: loads the list
    // when AutoSave is set.
    void Loaded();

    void AddFile(const QString& name);
    virtual void RebuildMenu();
    void RemoveMenuItems();
    void ItemClick(QObject* Sender);
    bool LoadFromIni();
    bool SaveToIni();

    const QStringList& Entries() const { return entries_; }

private:
    // Where the items go: FileMenu when it has items, else the menu holding it.
    QWidget* container() const;

    std::uint8_t maximum_ = 5;
    bool removeOnClick_ = true;
    bool useSubmenu_ = false;
    QString submenuName_ = QStringLiteral("Reopen");
    TMRUClick onMRUItemClick_;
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
QString MRUCaption(int index, const QString& name);
