/*
 * Builds the user-facing error messages of the ado layer and throws them as com::Error with the
 * source "ado". The text functions put a path, server or column name into a fixed sentence.
 * withDetail puts a detail line after a message, and firstLine takes it off again. writeFailure
 * picks the message for a failed write: it checks the folder first, then the permission and space
 * error numbers, and falls back to a generic message with the system's error text.
 */
#include "ado/error.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ado {

// Never returns: it always throws. Code after a call to raise runs only when the condition that
// guarded the call was false.
void raise(int32_t number, std::string description) { throw com::Error(number, "ado", std::move(description)); }

namespace text {

std::string inUse() {
    return "Baza de date este folosita de alt program. Incercati din nou dupa ce acesta o elibereaza.";
}
std::string diskFull(const std::filesystem::path& file) {
    return "Discul este plin: fisierul " + file.string() + " nu a putut fi scris.";
}
std::string folderNotWritable(const std::filesystem::path& folder) {
    return "Folderul " + folder.string() + " este protejat la scriere.";
}
std::string folderMissing(const std::filesystem::path& folder) { return "Folderul " + folder.string() + " nu exista."; }
std::string fileMissing(const std::filesystem::path& file) { return "Fisierul " + file.string() + " nu exista."; }
std::string accessDenied(const std::filesystem::path& file) {
    return "Fisierul " + file.string() + " nu poate fi citit: acces refuzat.";
}
std::string readOnlyDatabase(const std::filesystem::path& file) {
    return "Baza de date " + file.string() + " este protejata la scriere.";
}
std::string notADatabase(const std::filesystem::path& file) {
    return "Fisierul " + file.string() + " nu este o baza de date a aplicatiei sau este deteriorat.";
}
std::string notWritten(const std::filesystem::path& file) {
    return "Fisierul " + file.string() + " nu a putut fi scris.";
}
std::string refusedAccount() { return "Utilizatorul sau parola nu sunt corecte."; }
std::string serverUnreachable(std::string_view server) {
    return "Serverul de baze de date " + std::string(server) + " nu poate fi contactat.";
}
std::string serverDatabaseMissing(std::string_view database, std::string_view server) {
    return "Baza de date " + std::string(database) + " nu exista pe serverul " + std::string(server) + ".";
}
std::string serverRefusesTls(std::string_view server) {
    return "Serverul de baze de date " + std::string(server) +
           " nu accepta o conexiune criptata (TLS), iar adresa bazei de date o cere.";
}
std::string serverTooOld(std::string_view server, int version) {
    return "Serverul de baze de date " + std::string(server) + " are versiunea " + std::to_string(version) +
           "; este necesara cel putin versiunea 13.";
}
std::string valueTooLong() { return "O valoare este mai lunga decat permite conexiunea."; }
std::string untypedMoney(std::string_view column) {
    return "Expresia peste coloana " + std::string(column) + " nu poate fi calculata in lei.";
}

// An empty detail leaves the description as it is. Otherwise the detail follows it, separated by
// LineBreak.
std::string withDetail(std::string description, std::string_view detail) {
    if (!detail.empty()) description.append(LineBreak).append(detail);
    return description;
}

// Keeps the text up to the first carriage return or newline. With neither present, find_first_of
// gives npos, and substr returns the whole description.
std::string firstLine(std::string_view description) {
    return std::string(description.substr(0, description.find_first_of("\r\n")));
}

std::string writeFailure(const std::filesystem::path& file, int error) {
    // A bare file name has an empty parent, so the current folder is checked instead. For example,
    // "data.db" is tested against ".".
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::error_code ec;
    // A missing folder is reported before any error number is looked at. The error_code keeps
    // is_directory from throwing, so a folder that cannot be examined also counts as missing.
    if (!std::filesystem::is_directory(folder, ec)) return folderMissing(folder);
    // The folder is reported as write-protected on a permission-type error number, or when
    // access() says the process can neither write into it nor enter it, even if the write failed
    // for another reason.
    if (error == EACCES || error == EPERM || error == EROFS || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return folderNotWritable(folder);
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return diskFull(file);
    if (error == EISDIR) return "Fisierul " + file.string() + " nu a putut fi scris: este un folder.";
    // Any other error adds the strerror text as a detail line. An error number of zero adds
    // nothing.
    return withDetail(notWritten(file), error != 0 ? std::strerror(error) : "");
}

}  // namespace text

}  // namespace ado
