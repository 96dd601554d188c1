#pragma once

#include <QString>
#include <QStringList>

// Records every change made to the entries of some folders while it lives: a file
// created, written, deleted, renamed into or out of one of them (inotify, so a
// file written and deleted again is seen too). Reading changes nothing.
class FolderWatch {
public:
    explicit FolderWatch(const QStringList& folders);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Whether every folder is watched.
    bool isValid() const { return valid_; }
    // The changes seen so far, as "created /folder/name", "written ...", ...
    QStringList changes();

private:
    int fd_ = -1;
    bool valid_ = false;
    QStringList folders_;
    QList<int> watches_;
};
