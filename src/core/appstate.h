#pragma once
// The shared fields of the main window, under the names the program knows them by. The
// program block makes one AppState; the main window and every subsystem controller get it
// by reference. Plain data: whoever changes a field says so through its own signals.

#include "appsettings.h"

#include <QString>
#include <QStringList>

namespace quillet {

struct AppState {
    // ---- folders and captions ------------------------------------------------------
    QString ROOTPATH;   // the data folder
    QString FILE_DELIM; // path separator between ROOTPATH and a bare file name
    QChar FILE_DELIM2;
    QString STYLE_PATH; // "Styles/" beside the executable
    QString STYLE_NAME;
    int STYLE_INDEX = 0;
    QString HLDCAPTION;
    // The program's own settings (Quillet.ini): bound to ROOTPATH at start-up; every part
    // of the program reads and writes them here.
    AppSettings settings{QString()};

    // ---- flags -----------------------------------------------------------------------
    bool FIRST_TIME_FLG = false; // the main window has not been activated yet
    bool CANCEL_FLG = false;     // the last small window was not confirmed
    QString MESSAGEWIN_MSG;      // the question the confirmation window shows
    bool SKIP_FLG = false;       // code itself is loading or merging records
    bool EMSETUP_FLG = false;    // an account set-up window exists
    bool HELPWIN_FLG = false;    // the help window exists
    bool FRMPRNT_FLG = false;    // help was asked for from the print window
    bool VGRIDLINES_FLG = false;
    bool HGRIDLINES_FLG = false;
    bool ADDRESSUPD_FLG = false; // a contact was posted since the share list was built
    bool USEGOGSCHD_FLG = false; // the planner shows the Google calendar
    bool Connected = false;      // the share profile is connected to the chosen peer

    // ---- mail page -------------------------------------------------------------------
    QString EMAIL_MODE;      // "R" reading, "S" composing
    QString REPLYFORWRD_FLG; // "", "R" reply, "F" forward
    QString FROM_EMAIL;      // sender address of outgoing mail
    int FMsgCount = 0;
    bool MAILBUSY_FLG = false; // a mail command is running: others are refused meanwhile

    // The current mail account: what receiving and sending use.
    QString POP_SERVER;
    qint32 POP_PORT = 0;
    QString POP_USER;
    QString POP_PASSWORD;
    QString SMTP_SERVER;
    qint32 SMTP_PORT = 0;
    QString SMTP_USER;
    QString SMTP_PASSWORD;
    qint32 SMTP_AUTHTYPE = 0; // 0 none, 1 user name and password

    // The password scrambler's two alphabets.
    QStringList ALPHA_ARR, ALPHCNV_ARR;

    // ---- options and colours ---------------------------------------------------------
    QString IPUSER_NAME; // the user name shown to peers
    quint32 FONT_COLOR = 0;
    quint32 GRID_FONT_COLOR = 0;
    quint32 WKCOLOR = 0; // the colour the colour picker starts from / returned
    int WKCOUNTER = 0;
    QString FRMUPDDEL_FLG; // copy-to-Google window: "A" add, "D" delete
    int FRMLTRADDRID = 0;  // the contact picked as the letters' return address
    int WINLEFT = 0, WINTOP = 0, WINHEIGHT = 0, WINWIDTH = 0;

    // ---- working fields ----------------------------------------------------------------
    QString BEG_TIME, END_TIME;
    QString WKFOLDER; // the backup folder

    // The data folder, the separator and a bare file name.
    QString filePath(const QString &bareName) const { return ROOTPATH + FILE_DELIM + bareName; }
};

} // namespace quillet
