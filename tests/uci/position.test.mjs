// The position command as a GUI uses it, and what it does with malformed input: a bad move stops
// the move list, a malformed FEN or an illegal position ends the engine with a message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine, runWithInput, BANNER } from './engine.mjs';
import { Chess as Chess960 } from 'chessops/chess';
import { makeFen, parseFen } from 'chessops/fen';
import { parseUci } from 'chessops/util';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// Sets up a position, asks for a depth-1 search and returns the bestmove text.
async function bestmoveAfter(positionLine, extra = []) {
  const input = ['setoption name OwnBook value false', ...extra, positionLine, 'go depth 1', 'isready']
    .join('\n') + '\n';
  const r = await runWithInput(input, 20000);
  assert.equal(r.code, 0, r.stderr);
  assert.equal(r.stderr, '');
  const best = r.lines.filter((l) => l.startsWith('bestmove '));
  assert.equal(best.length, 1, r.lines.join('\n'));
  return best[0].split(' ')[1];
}

// True when the coordinate move is legal in the FEN position.
function isLegal(fen, uci) {
  const chess = new Chess(fen);
  return chess.moves({ verbose: true }).some((m) => m.from + m.to + (m.promotion || '') === uci);
}

// The FEN reached from a FEN by a list of legal moves.
function fenAfter(fen, moves) {
  const chess = new Chess(fen);
  for (const m of moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  return chess.fen();
}

const cases = [
  // [position line, the position the engine must have reached (FEN)]
  ['position startpos', START],
  ['position startpos moves e2e4 e7e5', fenAfter(START, ['e2e4', 'e7e5'])],
  ['position startpos moves   e2e4    e7e5  g1f3 ', fenAfter(START, ['e2e4', 'e7e5', 'g1f3'])],
  ['position whatever moves d2d4', fenAfter(START, ['d2d4'])],
  ['position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4',
    fenAfter('4k3/8/8/8/8/8/4P3/4K3 w - - 0 1', ['e2e4'])],
  // Castling, en passant and promotion in coordinate notation.
  ['position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8',
    fenAfter('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['e1g1', 'e8c8'])],
  ['position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6',
    fenAfter(START, ['e2e4', 'a7a6', 'e4e5', 'd7d5', 'e5d6'])],
  ['position fen 8/1P4k1/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n',
    fenAfter('8/1P4k1/8/8/8/8/8/4K3 w - - 0 1', ['b7b8n'])],
  // A bad move stops the list there: the moves after it are not played.
  ['position startpos moves e2e4 e7e5 e1e3 g1f3', fenAfter(START, ['e2e4', 'e7e5'])],
  ['position startpos moves e2e5 d7d5', START],
  ['position startpos moves e2e4 e2e4', fenAfter(START, ['e2e4'])],
  ['position startpos moves e2e4 xyzw d7d5', fenAfter(START, ['e2e4'])],
  ['position startpos moves e2e4 d7d', fenAfter(START, ['e2e4'])],
  ['position startpos moves e1g1', START],                 // castling through men
  ['position startpos moves e2e4 e8e7', fenAfter(START, ['e2e4'])],  // the king cannot go there
  ['position fen 8/1P4k1/8/8/8/8/8/4K3 w - - 0 1 moves b7b8', '8/1P4k1/8/8/8/8/8/4K3 w - - 0 1'],
  ['position fen 8/1P4k1/8/8/8/8/8/4K3 w - - 0 1 moves b7b8Q', '8/1P4k1/8/8/8/8/8/4K3 w - - 0 1'],
  // Moving the opponent's man or into check.
  ['position startpos moves e7e5', START],
  ['position fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1 moves e1e2 e8d8',
    fenAfter('4k3/8/8/8/8/8/8/r3K3 w - - 0 1', ['e1e2', 'e8d8'])],
  ['position fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1 moves e1f1', '4k3/8/8/8/8/8/8/r3K3 w - - 0 1'],
];

for (const [line, fen] of cases) {
  test(`${line} leaves the engine in the right position`, async () => {
    const move = await bestmoveAfter(line);
    assert.ok(isLegal(fen, move), `bestmove ${move} is not legal in ${fen}`);
  });
}

test('a game longer than the key history is followed to its end', async () => {
  // 12,000 plies of knight moves: back at the start position, with white to move.
  const cycle = 'g1f3 g8f6 f3g1 f6g8 ';
  const line = 'position startpos moves ' + cycle.repeat(3000).trim();
  assert.ok(line.length < 65535);
  const move = await bestmoveAfter(line);
  assert.ok(isLegal(START, move), move);
});

test('position is ignored during a search', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    e.send('go infinite');
    await e.readUntil(/^info depth 2$/, 10000);
    e.send('position startpos moves e2e4');
    e.send('stop');
    await e.readUntil(/^bestmove /, 10000);
    e.send('go depth 1');
    const lines = await e.readUntil(/^bestmove /, 10000);
    const move = lines[lines.length - 1].split(' ')[1];
    assert.ok(isLegal('4k3/8/8/8/8/8/4P3/4K3 w - - 0 1', move), move);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

// Lines a GUI might send, good and bad; none of them may upset the engine.
const survivable = [
  'position startpos',
  'position startpos moves e2e4 e7e5',
  'position startpos moves   e2e4    e7e5  g1f3 ',
  'position whatever moves d2d4',
  'position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4',
  'position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8',
  'position startpos moves e2e4 e7e5 e1e3 g1f3',
  'position startpos moves e1g1 e8g8 e1c1',
  'position startpos moves e2e4 xyzw d7d5',
  'position startpos moves e2e4 d7d',
  'position startpos moves e2e4e7e5',
  'position fen 8/1P4k1/8/8/8/8/8/4K3 w - - 0 1 moves b7b8 b7b8Q b7b8k',
  'position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1f1 e1e2 e2e8',
  'position startpos moves ' + 'g1f3 g8f6 f3g1 f6g8 '.repeat(3000).trim(),
  'position fen',
  'position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves',
  'position startpos moves ',
  // Halfmove clocks beyond anything the key history can hold.
  'position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999 1 moves e1e2',
  'position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999999999999 1 moves e1e2',
];

test('position lines good and bad leave the engine serving commands', async () => {
  const input = survivable.join('\n') + '\nisready\nquit\n';
  const r = await runWithInput(input);
  assert.equal(r.stderr, '');
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines, [BANNER, 'readyok']);
});

// Where a FEN goes wrong: the engine names the function and the character position and exits 1.
function badFenAt(fen, index) {
  return [fen, `board_from_fen(): bad FEN (pos=${index})\n`];
}
const fatal = [
  badFenAt('rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 18),
  badFenAt('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1', 43),
  badFenAt('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', 34),
  badFenAt('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', 44),
  badFenAt('r3k2r/8/8/8/8/8/8/R3K2R w QK - 0 1', 27),
  badFenAt('rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1', 54),
  ['8/8/8/8/8/8/8/8 w - - 0 1', 'board_init_list(): illegal position\n'],
  ['4k3/8/8/8/8/8/4R3/4K3 w - - 0 1', 'board_init_list(): illegal position\n'],
  ['4k3/8/8/8/8/8/8/P3K3 w - - 0 1', 'board_init_list(): illegal position\n'],
];

for (const [fen, message] of fatal) {
  test(`position fen "${fen}" ends the engine with ${JSON.stringify(message)}`, async () => {
    const r = await runWithInput(`position fen ${fen}\nisready\n`);
    assert.equal(r.code, 1);
    assert.equal(r.stderr, message);
    assert.deepEqual(r.lines, [BANNER]);
  });
}

test('a position command without "fen " sets the start position whatever else it says', async () => {
  // "fen" as the last word has no FEN after it, with white space after it or not.
  for (const line of ['position fen', 'position fen ', 'position fen \t']) {
    const move = await bestmoveAfter(line, []);
    assert.ok(isLegal(START, move), move);
  }
});

// With UCI_Chess960 on, castling goes both ways as the king taking its own rook.
test('Chess960: castling is read and written as the king taking its rook', async () => {
  const on = ['setoption name UCI_Chess960 value true'];
  // Castling mates: the king stays on g1 and the rook comes to f1.
  assert.equal(await bestmoveAfter('position fen 4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1', on), 'g1h1');
  // Both sides castle in the move list (Shredder-FEN, then X-FEN for the same rooks); the
  // answer is legal in the position chessops reaches.
  for (const castling of ['HBhb', 'KQkq']) {
    const fen = `1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w ${castling} - 0 1`;
    const moves = ['g1b1', 'g8h8'];
    const best = await bestmoveAfter(`position fen ${fen} moves ${moves.join(' ')}`, on);
    const pos = Chess960.fromSetup(parseFen(fen).unwrap()).unwrap();
    for (const m of moves) pos.play(parseUci(m));
    assert.equal(makeFen(pos.toSetup()).split(' ')[0], '1r3rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R');
    assert.ok(pos.isLegal(parseUci(best)), best);
  }
  // The standard start: castling is e1h1, and e1g1 is no move (it stops the list there).
  const ruy = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6'];
  for (const [moves, played] of [[[...ruy, 'e1h1', 'f8c5'], 8], [[...ruy, 'e1g1', 'f8c5'], 6]]) {
    const best = await bestmoveAfter(`position startpos moves ${moves.join(' ')}`, on);
    const pos = Chess960.fromSetup(parseFen(START).unwrap()).unwrap();
    for (const m of moves.slice(0, played)) pos.play(parseUci(m));
    assert.ok(pos.isLegal(parseUci(best)), `${moves.join(' ')}: ${best}`);
  }
});
