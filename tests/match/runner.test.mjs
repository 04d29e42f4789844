// The match runner must score every kind of rule breach as a loss with its reason.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { UciEngine } from './uci-engine.mjs';
import { chess960BackRank, chess960Fen, eloEstimate, parseTc, pgnOf, playGame, timeLimits } from './match.mjs';
import { Chess960Referee } from './referee.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fake = (mode) => new UciEngine(process.execPath, { name: `fake-${mode}`, args: [join(here, 'fake-engine.mjs'), mode] });

async function gameAgainst(mode, { tc = '1+0', opening = ['e2e4'] } = {}) {
  const white = fake('illegal');
  const black = fake(mode);
  try {
    await white.start();
    await black.start();
    return await playGame({ white, black, opening, tc: parseTc(tc), hangMs: 500 });
  } finally {
    await Promise.all([white.quit(), black.quit()]);
  }
}

test('faults lose the game with their reason', async (t) => {
  const cases = [
    ['illegal', /illegal move: bestmove e2e5/],
    ['crash', /crashed/],
    ['hang', /hung/],
    ['slow', /lost on time/],
  ];
  for (const [mode, reason] of cases) {
    await t.test(mode, async () => {
      const g = await gameAgainst(mode);
      assert.equal(g.result, '1-0');
      assert.match(g.reason, reason);
    });
  }
});

test('the opening is played and refereed by the rules library', async () => {
  // After 1.e4 e5 the fake's e2e5 is illegal for White: Black wins.
  const white = fake('illegal');
  const black = fake('illegal');
  try {
    await white.start();
    await black.start();
    const g = await playGame({ white, black, opening: ['e2e4', 'e7e5'], tc: parseTc('1+0') });
    assert.equal(g.result, '0-1');
    assert.deepEqual(g.moves, ['e2e4', 'e7e5']);
  } finally {
    await Promise.all([white.quit(), black.quit()]);
  }
});

test('Elo estimate and time limits', () => {
  assert.ok(Math.abs(eloEstimate(5, 0, 5).elo) < 1e-9);
  const { elo, margin } = eloEstimate(60, 20, 20);
  assert.ok(elo > 100 && elo < 200, `elo ${elo}`);
  assert.ok(margin > 30 && margin < 120, `margin ${margin}`);
  // 60 s, no increment: soft 56/30 s, hard 28 s.
  const l = timeLimits(60000, 0);
  assert.ok(Math.abs(l.soft - 56 / 30) < 1e-9);
  assert.ok(Math.abs(l.hard - 28) < 1e-9);
});

async function shuffleGame(options) {
  const white = fake('shuffle');
  const black = fake('shuffle');
  try {
    await white.start();
    await black.start();
    return await playGame({ white, black, ...options });
  } finally {
    await Promise.all([white.quit(), black.quit()]);
  }
}

test('the PGN carries each reported score and depth; a reply delay is charged to the clock', async () => {
  const g = await shuffleGame({ tc: parseTc('1+0') });
  assert.equal(g.reason, 'threefold repetition');
  const pgn = pgnOf({ ...g, whiteName: 'A', blackName: 'B', tcText: '1+0' }, 1);
  assert.match(pgn, /1\. Nf3 \{\+0\.25\/3 \d+\.\d{3}s\} Nc6 \{\+0\.25\/3 /);
  // Four moves each at 300 ms of delay do not fit in 1 s: White loses at its fourth.
  const slow = await shuffleGame({ tc: parseTc('1+0'), delayMs: 300 });
  assert.equal(slow.result, '0-1');
  assert.match(slow.reason, /lost on time/);
  assert.equal(slow.moves.length, 6);
  assert.ok(slow.times.every((t) => t >= 300), slow.times.join(' '));
});

test('the Chess960 referee takes castling as the king taking its rook, and only so', () => {
  // King g1 between rooks b1 and h1 (Shredder-FEN HBhb; the X-FEN KQkq names the same rooks).
  for (const start of ['1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1', '1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1']) {
    // [moves, legal]: the king stays on g1 and the rook goes to f1; the queen side sends the
    // king to c1 and the rook to d1; a king's two-square step is no Chess960 castling text.
    for (const [moves, legal] of [
      [['g1h1'], true],
      [['g1b1'], true],
      [['g1e1'], false],
      [['g1b1', 'g8h8', 'd1d8'], true],
      // Black may not castle long through f8, which the rook f1 attacks.
      [['g1h1', 'g8b8'], false],
    ]) {
      const r = new Chess960Referee(start);
      const ok = moves.every((m) => r.play(m));
      assert.equal(ok, legal, `${start} ${moves.join(' ')}`);
      if (ok && moves.length === 1) {
        assert.equal(r.fen().split(' ')[0], moves[0] === 'g1h1' ? '1r4kr/8/8/8/8/8/8/1R3RK1' : '1r4kr/8/8/8/8/8/8/2KR3R');
      }
    }
  }
  const r = new Chess960Referee(chess960Fen(518));
  assert.equal(r.positionCommand(), `position fen ${chess960Fen(518)}`);
  assert.ok(r.play('e2e4'));
  assert.match(r.positionCommand(), / moves e2e4$/);
});

test('Chess960 start positions: 960 different ones, 518 the standard one', () => {
  const ranks = new Set(Array.from({ length: 960 }, (_, n) => chess960BackRank(n)));
  assert.equal(ranks.size, 960);
  assert.equal(chess960BackRank(518), 'RNBQKBNR');
  assert.equal(chess960Fen(0), 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1');
});

test('every line our engine writes is checked as a GUI would read it', async () => {
  const { checkLine } = await import('./uci-output.mjs');
  const good = [
    'id name Osprel 1.0',
    'option name Hash type spin default 16 min 4 max 1024',
    'uciok',
    'readyok',
    'bestmove e2e4',
    'bestmove e7e8q ponder a2a1n',
    'info depth 3',
    'info multipv 2 depth 9 seldepth 14 score cp -35 time 120 nodes 40132 pv e2e4 e7e5 g1f3',
    'info multipv 1 depth 9 seldepth 14 score mate -3 wdl 0 0 1000 upperbound time 1 nodes 2 pv e2e4',
    'info depth 5 seldepth 7 time 10 nodes 1000 nps 100000',
    'info currmove e1h1 currmovenumber 12',
    'info time 5 nodes 7 nps 1400 cpuload 1000',
    'info hashfull 1000',
    'info string anything at all, even pv',
    // A position without a legal move: its result, and no move.
    'info depth 0 score mate 0',
    'info depth 0 score cp 0 wdl 0 1000 0',
    'bestmove (none)',
  ];
  for (const line of good) assert.equal(checkLine(line, { multiPv: 2 }), null, line);
  const bad = [
    ['bestmove', /not a move/],
    ['bestmove e2e4 ponder', /ponder MOVE/],
    ['bestmove e2e4  ', /white space/],
    ['info depth 3 pv ', /white space/],
    ['info depth 3 pv', /pv without moves/],
    ['info depth x', /not a count/],
    ['info depth 0', /below 1/],
    ['info depth 0 score cp 5', /below 1/],
    ['info depth 0 score mate 0 wdl 0 0 999', /sum to 1000/],
    ['bestmove (none) ponder e2e4', /not a move/],
    ['info multipv 3 depth 4 score cp 1 pv e2e4', /multipv 3 outside/],
    ['info depth 2 score cp', /cp N/],
    ['info depth 2 score mate 0 pv e2e4', /mate 0/],
    ['info depth 2 upperbound score cp 3', /misplaced/],
    ['info depth 2 score cp 3 wdl 1 2 3', /sum to 1000/],
    ['info depth 2 nodes 5 depth 3', /twice/],
    ['info depth 2 refutation e2e4', /unknown info field/],
    ['info hashfull 1001', /above 1000/],
    ['Error: unknown command', /unknown line/],
    ['readyok now', /words after/],
  ];
  for (const [line, complaint] of bad) assert.match(checkLine(line, { multiPv: 2 }) ?? 'accepted', complaint, line);
});
