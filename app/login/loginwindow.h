#pragma once

#include "server/serverevents.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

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
class LoginWindow : public QWidget, public KeEventsHandler {
    Q_OBJECT

public:
    /** Shows the main window modally over the hidden login window and returns when it is closed. */
    using MainWindowFactory = std::function<void(QWidget* loginWindow)>;

    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;

    /** Replaces how the main window is shown after a successful sign-in (empty: a placeholder). */
    static void setMainWindowFactory(MainWindowFactory factory);

    /**
     * Address and transport given on the command line: they replace the remembered ones when the
     * window is first shown ("" and none keep what qadrex.ini remembers).
     */
    void setStartChoices(const QString& address, std::optional<int> transportIndex);

    QLabel* logoImage;
    QLabel* userLabel;
    QLineEdit* userEdit;
    QLabel* passwordLabel;
    QLineEdit* passwordEdit;
    QLabel* warehouseLabel;
    QComboBox* warehouseBox;
    QLabel* addressLabel;
    QLineEdit* addressEdit;
    QLabel* transportLabel;
    QComboBox* transportBox;
    QPushButton* signInButton;
    QPushButton* cancelButton;
    QPushButton* checkUpdateButton;
    QFrame* separatorLine;
    QLabel* supportLabel;
    /** Forced update, armed by an urgent update notice. */
    QTimer forcedUpdateTimer;

    /** Sign-in button. */
    void signInClicked();
    /** Update-check button. */
    void checkUpdateClicked();
    /** Loads the chosen profile's address and transport. */
    void warehouseChanged();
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
    void onForcedUpdateTimer();

    QString m_startAddress;
    std::optional<int> m_startTransport;
    bool m_choicesLoaded = false;
};

/** A small stand-in for the main window: who signed in and a button that closes it. */
void ShowPlaceholderMainWindow(QWidget* loginWindow);

} // namespace qadrex
