#pragma once
// The record hooks of the tables the main window shows: the defaults of a new contact,
// appointment, note, mail account and letter, the last-updated stamps and pictures a post
// writes, the count of posted contacts and the letters' names. Widget-free: what only the
// window's controls know (the pictures shown, the first entries of its lists, the chosen
// appointment colours, the secret store behind the account passwords) it asks through the
// callbacks the window gives. While SKIP_FLG is set (code loading or merging records) the
// hooks that act on the user's typing stay quiet.

#include <QString>

#include <array>
#include <functional>

namespace quillet {

struct AppState;
class ClientDataSet;
class Store;

class RecordHooks {
public:
    // What the window does for the hooks; a callback left empty is skipped.
    struct Window {
        // A new contact: the picture control emptied, whatever the flag.
        std::function<void()> clearContactPicture;
        // A new contact: the salutation list back at its first entry; that entry's text.
        std::function<QString()> firstSalutation;
        // A post of a contact or note: the picture shown, written into `column` when it is
        // a new one (opened by the user).
        std::function<void(ClientDataSet &, int column)> storeContactPicture;
        std::function<void(ClientDataSet &, int column)> storeNotePicture;
        // A new appointment: the chosen title background, title font, item background and
        // item font colours (0 where none was chosen: the planner shows the theme's).
        std::function<std::array<qint64, 4>()> appointmentColours;
        // A new note: the picture control blanked, whatever the flag.
        std::function<void()> clearNotePicture;
        // A post of a mail account: its passwords to the secret store, out of the record.
        std::function<void(ClientDataSet &)> storeAccountPasswords;
        // A new letter: the greeting, closing, punctuation and salutation-format lists back
        // at their first entries; those entries' texts, in that order.
        std::function<std::array<QString, 4>()> firstLetterChoices;
    };

    // Installs the hooks on the Store's tables; they stay until this object goes.
    RecordHooks(Store &store, AppState &state, Window window);
    ~RecordHooks();
    RecordHooks(const RecordHooks &) = delete;
    RecordHooks &operator=(const RecordHooks &) = delete;

    void ClientDataSet1NewRecord(ClientDataSet &ds);
    void ClientDataSet1BeforePost(ClientDataSet &ds);
    void ClientDataSet1AfterPost(ClientDataSet &ds);
    void ClientDataSet2NewRecord(ClientDataSet &ds);
    void ClientDataSet2BeforePost(ClientDataSet &ds);
    void ClientDataSet2bBeforePost(ClientDataSet &ds);
    void ClientDataSet3NewRecord(ClientDataSet &ds);
    void ClientDataSet3BeforePost(ClientDataSet &ds);
    void ClientDataSet4NewRecord(ClientDataSet &ds);
    void ClientDataSet4BeforePost(ClientDataSet &ds);
    void ClientDataSet10NewRecord(ClientDataSet &ds);
    void ClientDataSet10BeforePost(ClientDataSet &ds);

private:
    Store &m_store;
    AppState &m_state;
    Window m_window;
};

} // namespace quillet
