#pragma once

#include <QDialog>
#include <functional>

class QAbstractButton;

// A dialog with the modal results of the forms: none 0, OK 1, Cancel 2.
// It closes as soon as its result becomes non-zero; closing it any other way
// (Esc, the close box) gives Cancel.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit ModalDialog(QWidget* parent = nullptr);

    // mrNone while the dialog is open; how it was closed once it is.
    int modalResult() const { return modalResult_; }

    // Shows the dialog modally through the platform and returns its modal result.
    int showModal();
    // Sets the result; a non-zero one closes the dialog.
    void setModalResult(int result);

    void done(int result) override;

protected:
    // Each time the dialog is shown by the program, before it appears.
    virtual void onShow() {}
    // Each time the dialog closes, whatever closed it.
    virtual void onClose() {}

    void showEvent(QShowEvent* event) override;

    // A click sets the dialog's result to `result` first, then runs the handler
    // (guarded), then closes the dialog if the result is still non-zero.
    void connectModalButton(QAbstractButton* button, int result, std::function<void()> handler = {});
    // A plain click handler, guarded.
    void connectClick(QAbstractButton* button, std::function<void()> handler);

private:
    int modalResult_ = mrNone;
};
