// Positions whose first iteration is very large: many pawns one step from promoting, several
// queens, checks on every other move. Searched with a full window, each root move opens a
// quiescence tree of captures, promotions and check evasions that runs from a tenth of a second
// to a minute and more, so these are the positions where a tiny clock is overrun if the search
// cannot be ended inside its first iteration. Used by hard_limit.test.mjs and by
// tests/bench/hard_limit_times.mjs.
//
// The first two were reported from play. The playout rows come from seeded random games that
// favour pawn pushes and queen promotions; the placement rows from seeded random placements of
// kings, queens and pawns on the seventh rank; the last two were set up by hand. Every one is
// checked by the rules library (legalityFault below).
import { Chess, validateFen } from 'chess.js';

export const POSITIONS = [
  { name: 'reported, black, five pawns on the second rank', fen: '3k4/bp4bP/4P1Pq/2P2ppQ/1K1Pr1P1/Q7/p1p1Qppp/1BB4N b - - 0 1' },
  { name: 'reported, white, three black pawns to promote', fen: '7q/q1p2pB1/4P2P/P4Q2/4KP2/5RP1/p2pp3/2k5 w - - 0 1' },
  { name: 'playout, three queens, black pawns on d2 and e2', fen: 'Qnbq1b1r/3P1k2/p7/3p3p/1P1K2Pp/2B5/3pp3/RN1Q2NR b - - 1 23' },
  { name: 'playout, black pawn on f2 and white pawn on e7', fen: '7Q/4P1b1/r1k2n2/2p5/7p/p2b1p1R/R2K1p1Q/1NBQ1B2 b - - 0 33' },
  { name: 'playout, four queens, four black pawns on the third rank', fen: 'QnQ2bnr/2p1k3/1q6/8/p2Qp3/Ppp2pp1/8/RNB1K2R b - - 1 27' },
  { name: 'playout, white pawn on f7, white keeps the right to castle long', fen: '1nb2Q1r/r4P2/p3k3/3q3p/7p/Pp1p1p1R/3N1P2/R1BQK1N1 b Q - 0 21' },
  { name: 'placement, four white pawns on the seventh, three black on the second', fen: '4K3/2PPbPP1/2q4r/8/R7/1k3N1q/p2Qp2p/3r4 b - - 0 1' },
  { name: 'placement, three white queens on the seventh', fen: '3r4/QQ1PPPPQ/3K4/6r1/N4B2/3b2Pn/2Rp1p1p/1N4kq b - - 0 1' },
  { name: 'placement, five queens, both kings in the middle', fen: '1Q6/P1PPbKP1/q5PR/1pkP4/4R2p/3qq3/1Q1ppRpp/1N6 w - - 0 1' },
  { name: 'placement, eleven pawns one step from queening', fen: '1Rq5/PPp1P1PP/1N6/8/P2PK3/6k1/ppppp2p/Q3R2Q w - - 0 1' },
  { name: 'placement, white king on the first rank among black pawns', fen: '8/PP3PPP/7k/8/1r4p1/4qQ2/p2p1Qpp/3K4 w - - 0 1' },
  { name: 'placement, white king on the seventh among its pawns', fen: '1q6/PPP1PKP1/7p/3P1Q2/8/2q5/pp2kpp1/Q7 w - - 0 1' },
  { name: 'placement, five queens, white king among black pawns', fen: '8/Q1QQ1PPP/3p4/8/1k6/pq6/pp1qpppK/1n4B1 b - - 0 1' },
  { name: 'placement, three white queens, five black pawns on the second', fen: '4K3/3P1PPP/1B3Q2/q7/7Q/4Q3/ppp1p2p/2qk4 b - - 0 1' },
  { name: 'placement, five pawns on each side one step from queening', fen: '4q3/1P1PPP1P/5Q2/8/5n1Q/BK1kP1R1/2pp1ppp/4q3 w - - 0 1' },
  { name: 'by hand, five pawns each on the seventh, two queens each', fen: '1q2k1q1/PPP3PP/8/8/8/8/ppp3pp/1Q2K1Q1 w - - 0 1' },
  { name: 'by hand, the same in check from f2', fen: '1q2k1q1/PPP3PP/8/8/8/8/ppp2ppp/1Q2K1Q1 w - - 0 1' },
];

// null when the rules library accepts the position and it could arise in a game as far as the
// material goes; otherwise what is wrong with it.
export function legalityFault(fen) {
  const valid = validateFen(fen);
  if (!valid.ok) return valid.error;
  const game = new Chess(fen);
  if (game.moves().length === 0) return 'the side to move has no legal move';
  const other = fen.replace(/ [wb] /, (side) => (side === ' w ' ? ' b ' : ' w ')).replace(/ [a-h][36] /, ' - ');
  if (new Chess(other).isCheck()) return 'the side not to move is in check';
  const board = fen.split(' ')[0];
  for (const [side, men] of [['white', /[PNBRQK]/g], ['black', /[pnbrqk]/g]]) {
    const list = (board.match(men) || []).map((m) => m.toLowerCase());
    const count = (kind) => list.filter((m) => m === kind).length;
    const pawns = count('p');
    // Men beyond the first queen, two rooks, two bishops and two knights were pawns once.
    const promoted = Math.max(0, count('q') - 1) + Math.max(0, count('r') - 2) +
      Math.max(0, count('b') - 2) + Math.max(0, count('n') - 2);
    if (pawns + promoted > 8) return `${side} has ${pawns} pawns and ${promoted} promoted men`;
  }
  return null;
}
