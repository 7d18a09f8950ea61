// SPDX-License-Identifier: GPL-3.0-or-later
// The "#" each direct command written without waiting owes: the engine accounts for it before its next
// request of any kind, so that a late "#" can never pass for another command's acknowledgement, and
// recovers a command whose "#" never came as it recovers one that waits.
#include "CommandEngine.h"

#include "BusyScope.h"
#include "EventPump.h"
#include "Host.h"
#include "TApdComPort.h"

#include <QScopeGuard>

#include <algorithm>

bool CommandEngine::WriteDirectCommand(const QByteArray &command) {
    if (!m_port.isOpen() || !settleBeforeSending()) return false;
    endForeignLine();
    // From here on every "#" is this command's: whatever stood in the input before cannot be.
    m_port.FlushInBuffer();
    if (!WriteToPort(command)) return false;
    owe(int(command.count('\r')), command);
    return true;
}

void CommandEngine::owe(int acks, const QByteArray &text) {
    if (acks <= 0 || m_controllerMode) return;
    m_owedAcks = acks;
    m_owedText = text;
    m_owedTimer.start(int(ackWaitMs(DefaultAckWaitTicks)));
}

void CommandEngine::forgetOwed() {
    m_owedAcks = 0;
    m_owedText.clear();
    m_owedTimer.stop();
}

// Outside a wait, in direct mode, the only thing a device sends unasked for is the "#" of a command
// written without waiting.
void CommandEngine::takeOwedAcknowledgements(int count) {
    char block[TApdComPort::BufferSize];
    const int read = m_port.GetBlock(block, std::min<int>(count, sizeof block));
    const int acks = int(std::count(block, block + read, AckChar));
    m_owedAcks = std::max(0, m_owedAcks - acks);
    if (m_owedAcks == 0) forgetOwed();
}

bool CommandEngine::SettleWrites() {
    if (m_owedAcks == 0) return true;
    const auto owedAnswered = [this] { return m_owedAcks == 0 || !m_port.isOpen(); };
    const qint64 left = std::max(0, m_owedTimer.remainingTime());
    if (m_settling) {
        // An event handled during the settle below wants to send: it may once the "#" has come; the
        // settle under way owns the recovery otherwise.
        EventPump::waitUntil(owedAnswered, left);
        return m_owedAcks == 0;
    }
    m_settling = true;
    const auto done = qScopeGuard([this] { m_settling = false; });
    {
        BusyScope busy(m_commandBusy, BusyScope::Kind::Hold);
        EventPump::waitUntil(owedAnswered, left);
    }
    if (m_owedAcks == 0) return true;
    if (!m_port.isOpen() || aborted()) {
        forgetOwed();
        return false;
    }
    return recoverOwed();
}

// Before a request goes out: the "#" owed first. A link ended while waiting for it (a stopped run)
// sends nothing more.
bool CommandEngine::settleBeforeSending() {
    const bool wasActive = m_linkActive;
    if (!SettleWrites()) return false;
    return m_linkActive || !wasActive;
}

// The device never acknowledged a command written without waiting: the same recovery as a command that
// waits, which re-sends it once the line answers. A link already ended (a stopped run) sends nothing
// more: the command was awaited, and is not sent again.
bool CommandEngine::recoverOwed() {
    const QByteArray text = m_owedText;
    forgetOwed();
    if (!m_linkActive) return false;
    setCommand(text);
    const bool showedBusy = !m_host.isBusyCursor();
    if (showedBusy) m_host.setBusyCursor(true);
    m_lossesReported = m_port.lossCount();
    RecoverLink();
    if (showedBusy) m_host.setBusyCursor(false);
    reportAbandoned();
    return LinkOk;
}

void CommandEngine::onOwedDeadline() {
    if (m_owedAcks == 0 || m_settling) return;
    // A request or a device action under way meets the debt at its next request, or when it ends: look
    // again a tick later.
    if (AwaitingReply || m_recovering > 0 || m_commandBusy != 0 || EventPump::aborting()) {
        m_owedTimer.start(m_pacing.tickMs);
        return;
    }
    SettleWrites();
}

void CommandEngine::endForeignLine() {
    if (!m_port.isOpen() || !m_port.lineLeftOpen()) return;
    m_port.trafficLog().mark(
        QStringLiteral("a line typed in the terminal was ended before the program's request"));
    m_port.PutString(QByteArrayLiteral("\r"));
    m_port.WaitForString(QByteArray(1, AckChar), ProbeAckWaitTicks, true, false);
    m_port.FlushInBuffer();
}
