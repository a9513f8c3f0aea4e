#pragma once

#include "server/serverevents.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qadrex {

/**
 * The login window, the program's main form for the whole run: collects account, password,
 * warehouse profile, server address and transport, signs in and hides while the main window
 * runs. It also receives the server's pushed events and arms the forced update.
 */
class Tfrmlogin : public QWidget, public KeEventsHandler {
    Q_OBJECT

public:
    /** Shows the main window modally over the hidden login window and returns when it is closed. */
    using MainWindowFactory = std::function<void(QWidget* loginWindow)>;

    explicit Tfrmlogin(QWidget* parent = nullptr);
    ~Tfrmlogin() override;

    /** Replaces how the main window is shown after a successful sign-in (empty: a placeholder). */
    static void setMainWindowFactory(MainWindowFactory factory);

    QLabel* Image1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label3;
    QComboBox* ComboBox1;
    QLabel* Label4;
    QLineEdit* Edit3;
    QLabel* Label6;
    QComboBox* ComboBox2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QFrame* Bevel1;
    QLabel* Label5;
    /** Forced update, armed by an urgent update notice. */
    QTimer TimerUpdate;

    /** Sign-in button. */
    void BitBtn1Click();
    /** Update-check button. */
    void BitBtn3Click();
    /** Loads the chosen profile's address and transport. */
    void ComboBox1Change();
    /** Fills the caption and the remembered choices. */
    void loadRememberedChoices();

    void OnSendMessage(const QString& aSenderUserID, const QString& aMessage,
                       bool aIsPrivateMessage) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void saveChoices();
    void showMainWindow();
    void onTimerUpdate();
};

/** A small stand-in for the main window: who signed in and a button that closes it. */
void ShowPlaceholderMainWindow(QWidget* loginWindow);

} // namespace qadrex
