// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the window's editing stands: whether the controls are being filled from the model (their handlers
// then send nothing), whether a device action is under way, the last message worked out for the user and
// where the model's contents came from. Not saved to the configuration file.
class EditState {
public:
    // Controls are being filled from the model: handlers send nothing. RefreshingScope sets it for a
    // scope and puts the previous value back.
    bool refreshing() const { return m_refreshing; }
    void setRefreshing(bool on) { m_refreshing = on; }

    // Non-zero while a device action is under way.
    int commandBusy() const { return m_commandBusy; }
    // The flag itself, for its one guard (BusyScope) and the command engine, which hold and release it.
    int &commandBusyFlag() { return m_commandBusy; }

    // The last message a check worked out for the user.
    QString messageText() const { return m_messageText; }
    void setMessageText(const QString &text) { m_messageText = text; }

    // Whether the model holds what the devices reported (cleared when the link closes) or what a file
    // held (never cleared).
    bool modelFromDevices() const { return m_modelFromDevices; }
    void setModelFromDevices(bool on) { m_modelFromDevices = on; }
    bool modelFromFile() const { return m_modelFromFile; }
    void setModelFromFile(bool on) { m_modelFromFile = on; }

private:
    bool m_refreshing = false;
    int m_commandBusy = 0;
    QString m_messageText;
    bool m_modelFromDevices = false;
    bool m_modelFromFile = false;
};

// Sets Refreshing for its lifetime and puts the previous value back.
class RefreshingScope {
public:
    explicit RefreshingScope(EditState &state) : state(state), before(state.refreshing()) {
        state.setRefreshing(true);
    }
    ~RefreshingScope() { state.setRefreshing(before); }
    RefreshingScope(const RefreshingScope &) = delete;
    RefreshingScope &operator=(const RefreshingScope &) = delete;

private:
    EditState &state;
    bool before;
};
