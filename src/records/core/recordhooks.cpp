/*
 * Sets the defaults, stamps and counters of the Store's tables by hooking RecordHooks member
 * functions onto each table's onNewRecord, beforePost and afterPost callbacks, and unhooking all
 * of them when the object is destroyed. Each hook writes values by column position, using the
 * enums below. Values that only the window's widgets hold come through the Window callbacks, and a
 * callback left empty is skipped. The contact and note hooks, and the appointment-colour hook,
 * return early while SKIP_FLG is set; the account and letter hooks have no such check. WKCOUNTER,
 * raised by each contact post, numbers the names of new letters.
 */
#include "recordhooks.h"

#include "appstate.h"
#include "clientdataset.h"
#include "datetimetext.h"
#include "store.h"

namespace quillet {

namespace {

// Column positions within each table's records; setValue is called with these numbers, so any
// change to a table's column order has to be mirrored here.
enum ContactColumn { cSalutation = 4, cPicture = 15, cLastUpdated = 16 };
enum AppointmentColumn { aTitleBkClr = 7, aTitleFntClr = 8, aSchdBkClr = 9, aSchdFntClr = 10 };
enum NoteColumn { nNoteName = 1, nPicture1 = 7, nLastUpdated = 8 };
enum AccountColumn { acPOPPort = 2, acSMTPPort = 7, acSMTPType = 8, acLastUpdated = 11 };
enum LetterColumn {
    lLetterName = 1,
    lLetterDesc = 2,
    lSalPunc = 5,
    lSalFormat = 6,
    lGreeting = 7,
    lClosing = 14,
    lDateCreated = 15,
    lLastUpdated = 16
};

using Hook = void (RecordHooks::*)(ClientDataSet &);

} // namespace

RecordHooks::RecordHooks(Store &store, AppState &state, Window window)
    : m_store(store), m_state(state), m_window(std::move(window))
{
    // Wraps a member-function pointer in a callable bound to this object; the tables keep these
    // callables, so the destructor has to clear them.
    auto hook = [this](Hook h) { return [this, h](ClientDataSet &ds) { (this->*h)(ds); }; };
    m_store.ClientDataSet1->onNewRecord = hook(&RecordHooks::ClientDataSet1NewRecord);
    m_store.ClientDataSet1->beforePost = hook(&RecordHooks::ClientDataSet1BeforePost);
    m_store.ClientDataSet1->afterPost = hook(&RecordHooks::ClientDataSet1AfterPost);
    m_store.ClientDataSet2->onNewRecord = hook(&RecordHooks::ClientDataSet2NewRecord);
    m_store.ClientDataSet2->beforePost = hook(&RecordHooks::ClientDataSet2BeforePost);
    m_store.ClientDataSet2b->beforePost = hook(&RecordHooks::ClientDataSet2bBeforePost);
    m_store.ClientDataSet3->onNewRecord = hook(&RecordHooks::ClientDataSet3NewRecord);
    m_store.ClientDataSet3->beforePost = hook(&RecordHooks::ClientDataSet3BeforePost);
    m_store.ClientDataSet4->onNewRecord = hook(&RecordHooks::ClientDataSet4NewRecord);
    m_store.ClientDataSet4->beforePost = hook(&RecordHooks::ClientDataSet4BeforePost);
    m_store.ClientDataSet10->onNewRecord = hook(&RecordHooks::ClientDataSet10NewRecord);
    m_store.ClientDataSet10->beforePost = hook(&RecordHooks::ClientDataSet10BeforePost);
}

RecordHooks::~RecordHooks()
{
    // Clears all three callbacks on every hooked table, so that no table calls into a destroyed
    // RecordHooks.
    for (ClientDataSet *t : {m_store.ClientDataSet1, m_store.ClientDataSet2, m_store.ClientDataSet2b,
                             m_store.ClientDataSet3, m_store.ClientDataSet4, m_store.ClientDataSet10}) {
        t->onNewRecord = nullptr;
        t->beforePost = nullptr;
        t->afterPost = nullptr;
    }
}

void RecordHooks::ClientDataSet1NewRecord(ClientDataSet &ds)
{
    // The picture control is cleared before the SKIP_FLG check, so it is emptied even while
    // records are loaded or merged.
    if (m_window.clearContactPicture)
        m_window.clearContactPicture();
    if (m_state.SKIP_FLG)
        return;
    if (m_window.firstSalutation)
        ds.setValue(cSalutation, m_window.firstSalutation());
}

void RecordHooks::ClientDataSet1BeforePost(ClientDataSet &ds)
{
    if (m_state.SKIP_FLG)
        return;
    if (m_window.storeContactPicture)
        m_window.storeContactPicture(ds, cPicture);
    // Stamped after the picture is written, on every post made outside SKIP_FLG.
    ds.setValue(cLastUpdated, DateTimeText::stamp());
}

// Counts merges too: the letters' names number the contacts posted in this run.
void RecordHooks::ClientDataSet1AfterPost(ClientDataSet &)
{
    m_state.ADDRESSUPD_FLG = true;
    ++m_state.WKCOUNTER;
}

void RecordHooks::ClientDataSet2NewRecord(ClientDataSet &ds)
{
    if (m_state.SKIP_FLG || !m_window.appointmentColours)
        return;
    // Colours are taken in the order title background, title font, item background, item font, and
    // written to columns 7 to 10 in that order.
    const std::array<qint64, 4> colours = m_window.appointmentColours();
    ds.setValue(aTitleBkClr, colours[0]);
    ds.setValue(aTitleFntClr, colours[1]);
    ds.setValue(aSchdBkClr, colours[2]);
    ds.setValue(aSchdFntClr, colours[3]);
}

// Appointments get their dates, times, texts and stamps from their writers.
void RecordHooks::ClientDataSet2BeforePost(ClientDataSet &) {}
void RecordHooks::ClientDataSet2bBeforePost(ClientDataSet &) {}

void RecordHooks::ClientDataSet3NewRecord(ClientDataSet &ds)
{
    if (m_window.clearNotePicture)
        m_window.clearNotePicture();
    if (m_state.SKIP_FLG)
        return;
    ds.setValue(nNoteName, QStringLiteral("New Note"));
    // A new note is stamped when it is created as well as on each post.
    ds.setValue(nLastUpdated, DateTimeText::stamp());
}

void RecordHooks::ClientDataSet3BeforePost(ClientDataSet &ds)
{
    if (m_state.SKIP_FLG)
        return;
    if (m_window.storeNotePicture)
        m_window.storeNotePicture(ds, nPicture1);
    ds.setValue(nLastUpdated, DateTimeText::stamp());
}

void RecordHooks::ClientDataSet4NewRecord(ClientDataSet &ds)
{
    // These account defaults are written even while SKIP_FLG is set, because this hook has no flag
    // check.
    ds.setValue(acPOPPort, 110);
    ds.setValue(acSMTPPort, 25);
    ds.setValue(acSMTPType, QStringLiteral("Simple Login"));
}

void RecordHooks::ClientDataSet4BeforePost(ClientDataSet &ds)
{
    ds.setValue(acLastUpdated, DateTimeText::stamp());
    // The passwords go to the secret store, never into the file.
    if (m_window.storeAccountPasswords)
        m_window.storeAccountPasswords(ds);
}

void RecordHooks::ClientDataSet10NewRecord(ClientDataSet &ds)
{
    // With WKCOUNTER at 3, the name becomes "New Letter3" and the description becomes "New Letter
    // 3 Description".
    ds.setValue(lLetterName, QStringLiteral("New Letter") + QString::number(m_state.WKCOUNTER));
    ds.setValue(lLetterDesc, QStringLiteral("New Letter %1 Description").arg(m_state.WKCOUNTER));
    // The stamp goes through parseDateTime here, whereas DateCreated receives the stamp text as it
    // is.
    ds.setValue(lLastUpdated, DateTimeText::parseDateTime(DateTimeText::stamp()));
    // The first entries of the window's lists are the new letter's greeting, closing,
    // punctuation and salutation format.
    if (m_window.firstLetterChoices) {
        const std::array<QString, 4> choices = m_window.firstLetterChoices();
        const int columns[] = {lGreeting, lClosing, lSalPunc, lSalFormat};
        // Pairs choices[i] with columns[i]: greeting to 7, closing to 14, punctuation to 5,
        // salutation format to 6.
        for (int i = 0; i < 4; ++i)
            ds.setValue(columns[i], choices[i]);
    }
}

void RecordHooks::ClientDataSet10BeforePost(ClientDataSet &ds)
{
    // DateCreated is rewritten on every post of a letter, not only on the first one.
    ds.setValue(lDateCreated, DateTimeText::stamp());
}

} // namespace quillet
