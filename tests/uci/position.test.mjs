// The position command as a GUI uses it, and what it does with malformed input: a bad move stops
// the move list, a malformed FEN or an illegal position ends the engine with a message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runWithInput, BANNER } from './engine.mjs';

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
  badFenAt('', 0),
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
