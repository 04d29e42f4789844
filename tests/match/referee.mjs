// The rules libraries that referee a match, behind one small interface: chess.js for standard
// chess from the start position, chessops for Chess960 from any start position (chess.js knows
// no Chess960). Moves come and go in UCI coordinates; in Chess960 castling is the king taking its
// own rook (e1h1), as engines write it with UCI_Chess960 on.
import { Chess } from 'chess.js';
import { Chess as Chess960 } from 'chessops/chess';
import { makeFen, parseFen } from 'chessops/fen';
import { makeSan } from 'chessops/san';
import { parseUci } from 'chessops/util';

const UCI_MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;

// Standard chess from the start position.
export class StandardReferee {
  constructor() {
    this.chess = new Chess();
    this.moves = [];
  }

  turn() {
    return this.chess.turn() === 'w' ? 0 : 1;
  }

  // How the game has ended: { result, reason } from the point of view of the rules, or null.
  end() {
    const c = this.chess;
    if (c.isCheckmate()) return { result: this.turn() === 0 ? '0-1' : '1-0', reason: 'checkmate' };
    if (c.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
    if (c.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
    if (c.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
    if (c.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
    return null;
  }

  // Plays a move given in coordinates; false (and nothing played) when it is not legal.
  play(text) {
    if (!UCI_MOVE.test(text)) return false;
    let played;
    try {
      played = this.chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
    } catch {
      return false;
    }
    // chess.js accepts a promotion letter on a non-promotion move; a real GUI would not.
    if (text.length === 5 && !played.promotion) {
      this.chess.undo();
      return false;
    }
    this.moves.push(text);
    return true;
  }

  // Whether a move could be played now, without playing it.
  canPlay(text) {
    if (!UCI_MOVE.test(text)) return false;
    const trial = new Chess(this.chess.fen());
    try {
      const played = trial.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
      return text.length === 4 || Boolean(played.promotion);
    } catch {
      return false;
    }
  }

  positionCommand() {
    return this.moves.length ? `position startpos moves ${this.moves.join(' ')}` : 'position startpos';
  }

  fen() {
    return this.chess.fen();
  }

  // The moves played in SAN, for the PGN.
  sans() {
    const replay = new Chess();
    return this.moves.map((m) => replay.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] }).san);
  }

  pgnTags() {
    return [];
  }
}

// Chess960 from a start position given as FEN (X-FEN or Shredder-FEN castling).
export class Chess960Referee {
  constructor(startFen) {
    this.startFen = startFen;
    this.pos = Chess960.fromSetup(parseFen(startFen).unwrap()).unwrap();
    this.moves = [];
    this.seen = new Map();
    this.count();
  }

  // Repetitions count positions: placement, side, castling rights and en-passant square.
  count() {
    const key = makeFen(this.pos.toSetup()).split(' ').slice(0, 4).join(' ');
    const n = (this.seen.get(key) ?? 0) + 1;
    this.seen.set(key, n);
    this.repeated = n >= 3;
  }

  turn() {
    return this.pos.turn === 'white' ? 0 : 1;
  }

  end() {
    const p = this.pos;
    if (p.isCheckmate()) return { result: this.turn() === 0 ? '0-1' : '1-0', reason: 'checkmate' };
    if (p.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
    if (p.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
    if (this.repeated) return { result: '1/2-1/2', reason: 'threefold repetition' };
    if (p.halfmoves >= 100) return { result: '1/2-1/2', reason: 'fifty-move rule' };
    return null;
  }

  play(text) {
    if (!UCI_MOVE.test(text)) return false;
    const move = parseUci(text);
    // Castling only as the king taking its rook: chessops would also take the king's two-square
    // step, which is not a Chess960 move text.
    if (!move || !this.pos.isLegal(move) || this.castlingByStep(move)) return false;
    this.pos.play(move);
    this.moves.push(text);
    this.count();
    return true;
  }

  canPlay(text) {
    const move = UCI_MOVE.test(text) ? parseUci(text) : null;
    return Boolean(move) && this.pos.isLegal(move) && !this.castlingByStep(move);
  }

  castlingByStep(move) {
    const piece = this.pos.board.get(move.from);
    const target = this.pos.board.get(move.to);
    return piece?.role === 'king' && Math.abs(move.to - move.from) === 2 &&
      !(target && target.role === 'rook' && target.color === piece.color);
  }

  positionCommand() {
    const moves = this.moves.length ? ` moves ${this.moves.join(' ')}` : '';
    return `position fen ${this.startFen}${moves}`;
  }

  fen() {
    return makeFen(this.pos.toSetup());
  }

  sans() {
    const replay = Chess960.fromSetup(parseFen(this.startFen).unwrap()).unwrap();
    return this.moves.map((m) => {
      const move = parseUci(m);
      const san = makeSan(replay, move);
      replay.play(move);
      return san;
    });
  }

  pgnTags() {
    return [['Variant', 'Chess960'], ['SetUp', '1'], ['FEN', this.startFen]];
  }
}
