// Positions from FEN text: every field is checked before anything on the board changes, and the
// one test that needs the board (the side not to move must not be in check) is undone on failure.
#include <cstring>

#include "control/numbers.h"
#include "game/game.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/keys.h"
#include "search/search_thread.h"

namespace {

constexpr int MAX_FIELDS = 6;
constexpr int MIN_FIELDS = 4;        // the counters may be left out; they then read "0 1"
constexpr int MAX_SIDE_PIECES = 16;  // lists and promotion arithmetic both rely on it
constexpr int MAX_SIDE_PAWNS = 8;

// A FEN split and checked, not yet on the board.
struct ParsedFen {
    char piece[64];  // by file + 8 * rank; 0 for an empty square
    RealGame real;
};

// The fields of the text, copied into fixed slots (the text is at most FEN_MAX_LENGTH long).
struct Fields {
    char text[MAX_FIELDS][FEN_MAX_LENGTH + 1];
    int count;
};

// Splits at runs of blanks; false when there are more than MAX_FIELDS fields.
bool split_fields(const char* fen, Fields& fields) {
    fields.count = 0;
    const char* p = fen;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') return true;
        if (fields.count == MAX_FIELDS) return false;
        int n = 0;
        while (*p != '\0' && *p != ' ' && *p != '\t') fields.text[fields.count][n++] = *p++;
        fields.text[fields.count][n] = '\0';
        ++fields.count;
    }
}

// Code of a FEN piece letter for the engine's side (own) or the opponent's; EMPTY if no piece.
int code_of(char letter, bool own) {
    constexpr char LETTERS[] = "pnbrqk";
    constexpr int ENGINE_CODES[] = {ENGINE_PAWN, ENGINE_KNIGHT, ENGINE_BISHOP,
                                    ENGINE_ROOK, ENGINE_QUEEN,  ENGINE_KING};
    constexpr int OPPONENT_CODES[] = {OPPONENT_PAWN, OPPONENT_KNIGHT, OPPONENT_BISHOP,
                                      OPPONENT_ROOK, OPPONENT_QUEEN,  OPPONENT_KING};
    // Lower case always, so never the terminator strchr would also find.
    const char* at = std::strchr(LETTERS, letter | 0x20);
    if (at == nullptr) return EMPTY;
    return own ? ENGINE_CODES[at - LETTERS] : OPPONENT_CODES[at - LETTERS];
}

int letter_colour(char letter) { return letter >= 'a' ? BLACK : WHITE; }

// The placement's syntax: eight ranks of eight squares, piece letters and digits.
const char* read_placement(const char* text, ParsedFen& out) {
    std::memset(out.piece, 0, sizeof out.piece);
    int rank = 7, file = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '/') {
            if (file < 8) return "a rank of the placement has fewer than 8 squares";
            if (--rank < 0) return "the placement has more than 8 ranks";
            file = 0;
        } else if (*p >= '1' && *p <= '8') {
            if (p != text && p[-1] >= '1' && p[-1] <= '8') return "two digits in a row in the placement";
            file += *p - '0';
            if (file > 8) return "a rank of the placement has more than 8 squares";
        } else if (std::strchr("PNBRQKpnbrqk", *p) != nullptr) {
            if (file >= 8) return "a rank of the placement has more than 8 squares";
            out.piece[file + 8 * rank] = *p;
            ++file;
        } else {
            return "bad piece letter in the placement";
        }
    }
    if (rank > 0) return "the placement has fewer than 8 ranks";
    if (file < 8) return "a rank of the placement has fewer than 8 squares";
    return nullptr;
}

// The pieces a game can have: one king each, no more pieces than a side starts with or could
// have promoted, no pawn on the first or last rank.
const char* check_pieces(const ParsedFen& out) {
    int kings[2] = {0, 0}, pieces[2] = {0, 0}, pawns[2] = {0, 0};
    // Pieces beyond a side's initial set must have been pawns: queens, rooks, bishops, knights.
    int extra[2] = {0, 0};
    int counts[2][4] = {};
    for (int sq = 0; sq < 64; ++sq) {
        const char c = out.piece[sq];
        if (c == 0) continue;
        const int colour = letter_colour(c);
        ++pieces[colour];
        if (c == 'K' || c == 'k') ++kings[colour];
        const char* kind = std::strchr("qrbn", c | 0x20);
        if (kind != nullptr) ++counts[colour][kind - "qrbn"];
        if (c == 'P' || c == 'p') {
            ++pawns[colour];
            if (sq < 8 || sq >= 56) return "a pawn stands on the first or last rank";
        }
    }
    if (kings[WHITE] != 1) return "white must have exactly one king";
    if (kings[BLACK] != 1) return "black must have exactly one king";
    constexpr int INITIAL[4] = {1, 2, 2, 2};  // queens, rooks, bishops, knights
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        for (int k = 0; k < 4; ++k)
            if (counts[colour][k] > INITIAL[k]) extra[colour] += counts[colour][k] - INITIAL[k];
        if (pieces[colour] > MAX_SIDE_PIECES || pawns[colour] > MAX_SIDE_PAWNS ||
            extra[colour] > MAX_SIDE_PAWNS - pawns[colour])
            return "a side has more pieces than a game can give it";
    }
    return nullptr;
}

// A right is possible only with the king and that rook still at home.
const char* parse_castling(const char* text, ParsedFen& out) {
    out.real.castling = 0;
    if (std::strcmp(text, "-") == 0) return nullptr;
    struct Right {
        char letter;
        int bit;
        int king_sq, rook_sq;
        char king, rook;
    };
    constexpr Right RIGHTS[4] = {{'K', WHITE_KING_SIDE, 4, 7, 'K', 'R'},
                                 {'Q', WHITE_QUEEN_SIDE, 4, 0, 'K', 'R'},
                                 {'k', BLACK_KING_SIDE, 60, 63, 'k', 'r'},
                                 {'q', BLACK_QUEEN_SIDE, 60, 56, 'k', 'r'}};
    for (const char* p = text; *p != '\0'; ++p) {
        const Right* right = nullptr;
        for (const Right& r : RIGHTS)
            if (r.letter == *p) right = &r;
        if (right == nullptr) return "bad castling field";
        if (out.real.castling & right->bit) return "bad castling field";
        if (out.piece[right->king_sq] != right->king || out.piece[right->rook_sq] != right->rook)
            return "a castling right without its king and rook at home";
        out.real.castling |= right->bit;
    }
    return nullptr;
}

// The square a pawn of the side not to move has just passed over with a double step.
const char* parse_en_passant(const char* text, ParsedFen& out) {
    out.real.en_passant_square = -1;
    if (std::strcmp(text, "-") == 0) return nullptr;
    if (std::strlen(text) != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
        return "bad en-passant field";
    const int file = text[0] - 'a';
    const int rank = text[1] - '1';
    // White to move: a black pawn went from rank 7 to rank 5 over rank 6; the other way round.
    const int passed_rank = out.real.side_to_move == WHITE ? 5 : 2;
    const int forward = out.real.side_to_move == WHITE ? -1 : 1;  // from the passed square towards the pawn
    const char pawn = out.real.side_to_move == WHITE ? 'p' : 'P';
    if (rank != passed_rank || out.piece[file + 8 * rank] != 0 ||
        out.piece[file + 8 * (rank - forward)] != 0 || out.piece[file + 8 * (rank + forward)] != pawn)
        return "impossible en-passant square";
    out.real.en_passant_square = file + 8 * rank;
    return nullptr;
}

// A counter field: a whole number, saturated to [lo, hi].
bool parse_counter(const char* text, long long lo, long long hi, int& value) {
    long long number = 0;
    const char* end = nullptr;
    if (!read_clamped_number(text, lo, hi, number, &end) || *end != '\0') return false;
    value = static_cast<int>(number);
    return true;
}

const char* parse_fen(const char* fen, ParsedFen& out) {
    if (std::strlen(fen) > static_cast<size_t>(FEN_MAX_LENGTH)) return "FEN text too long";
    static Fields fields;
    if (!split_fields(fen, fields) || fields.count < MIN_FIELDS) return "wrong number of FEN fields";
    if (const char* fault = read_placement(fields.text[0], out)) return fault;
    if (const char* fault = check_pieces(out)) return fault;
    if (std::strcmp(fields.text[1], "w") == 0)
        out.real.side_to_move = WHITE;
    else if (std::strcmp(fields.text[1], "b") == 0)
        out.real.side_to_move = BLACK;
    else
        return "bad side to move";
    if (const char* fault = parse_castling(fields.text[2], out)) return fault;
    if (const char* fault = parse_en_passant(fields.text[3], out)) return fault;
    out.real.halfmove_clock = 0;
    out.real.fullmove_number = 1;
    if (fields.count > 4 && !parse_counter(fields.text[4], 0, HALFMOVE_CLOCK_MAX, out.real.halfmove_clock))
        return "bad halfmove clock";
    if (fields.count > 5 && !parse_counter(fields.text[5], 1, FULLMOVE_NUMBER_MAX, out.real.fullmove_number))
        return "bad move number";
    return nullptr;
}

}  // namespace

const char* Game::set_up_position(const char* fen) {
    static ParsedFen parsed;
    if (const char* fault = parse_fen(fen, parsed)) return fault;

    // The board test needs the position in place: keep the old one to put back.
    int kept_board[BOARD_CELLS];
    std::memcpy(kept_board, board, sizeof board);
    const int kept_castling = real_game.castling;

    clear_board(engine_colour);
    for (int sq = 0; sq < 64; ++sq)
        if (parsed.piece[sq] != 0)
            board[square_from_coordinates('a' + sq % 8, '1' + sq / 8)] = fen_piece_code(parsed.piece[sq]);
    rebuild_piece_lists();
    const int kept_ply = ply;
    ply = 0;
    // The side that has just moved may not have left its king attacked.
    const int not_to_move_in_check =
        parsed.real.side_to_move == engine_colour ? opponent_king_attacked() : engine_king_attacked();
    ply = kept_ply;
    if (not_to_move_in_check) {
        std::memcpy(board, kept_board, sizeof board);
        real_game.castling = kept_castling;
        rebuild_piece_lists();
        return "the side not to move is in check";
    }

    real_game = parsed.real;
    move_number = parsed.real.fullmove_number;
    compute_keys();
    start_game_history();
    return nullptr;
}

int Game::fen_piece_code(char letter) {
    const bool white = letter >= 'A' && letter <= 'Z';
    const bool lower = letter >= 'a' && letter <= 'z';
    if (!white && !lower) return EMPTY;
    return code_of(letter, white == (engine_colour == 0));
}

bool Game::setup_position(const char* fen, int colour) {
    clear_board(colour);
    static Fields fields;
    static ParsedFen parsed;
    if (std::strlen(fen) > static_cast<size_t>(FEN_MAX_LENGTH) || !split_fields(fen, fields) ||
        fields.count == 0 || read_placement(fields.text[0], parsed) != nullptr)
        return false;
    for (int sq = 0; sq < 64; ++sq)
        if (parsed.piece[sq] != 0)
            board[square_from_coordinates('a' + sq % 8, '1' + sq / 8)] = fen_piece_code(parsed.piece[sq]);
    // The engine's own castling letters; the side-to-move field is skipped.
    int rights = 0;
    if (fields.count > 2)
        for (const char* p = fields.text[2]; *p != '\0'; ++p) {
            if (*p == (colour == WHITE ? 'K' : 'k')) rights |= 1;
            if (*p == (colour == WHITE ? 'Q' : 'q')) rights |= 2;
        }
    set_castle_rights(rights);
    rebuild_piece_lists();
    compute_keys();
    return true;
}
