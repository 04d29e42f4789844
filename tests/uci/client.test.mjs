// The exchanges of a client library that drives the engine as a bot or an analysis script does:
// the lines it sends for "play a move on this clock" (often one side's clock only) and "analyse
// this position to depth N", and what it reads back: the move (none when the game is over) and
// the score of the last info line before bestmove.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine, SLOW } from './engine.mjs';
import { legalMoves } from './output.mjs';

const MATED = '3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1';
const STALEMATE = '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1';
const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
const MIDDLEGAME_BLACK = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R b KQ - 0 8';

// The opening of a session: uci, the options, isready, a new game.
async function session(options = []) {
  const e = await Engine.start();
  e.send('uci');
  await e.readUntil('uciok');
  for (const o of ['OwnBook value false', ...options]) e.send(`setoption name ${o}`);
  e.send('ucinewgame');
  await e.sync();
  return e;
}

// What a client reads from one search: the move (null for "(none)"), the score of the last info
// line that has one, and the time from go to bestmove.
async function ask(e, fen, go) {
  e.send(`position fen ${fen}`);
  const t0 = Date.now();
  e.send(go);
  const lines = await e.readUntil(/^bestmove /, 20000);
  const ms = Date.now() - t0;
  const scored = lines.filter((l) => / score /.test(l)).at(-1) ?? null;
  const score = scored && / score (cp|mate) (-?\d+)/.exec(scored).slice(1, 3).join(' ');
  const word = lines.at(-1).split(' ')[1];
  return { move: word === '(none)' ? null : word, score, ms, lines };
}

test('play() with only one side\'s clock, or none usable, returns a legal move at once', async () => {
  const e = await session();
  try {
    for (const [fen, go] of [
      [MIDDLEGAME, 'go btime 5000'], [MIDDLEGAME_BLACK, 'go wtime 5000'],
      [MIDDLEGAME, 'go wtime -1 btime -1'], [MIDDLEGAME, 'go movetime -5'],
      [MIDDLEGAME_BLACK, 'go winc 100 binc 100'],
    ]) {
      const r = await ask(e, fen, go);
      assert.ok(legalMoves(fen).includes(r.move), `${go}: ${r.move}`);
      // The shortest search there is: one iteration under a hard limit of 0. Only a machine
      // busy elsewhere makes the answer take longer than a few milliseconds.
      assert.ok(r.ms < 1000 * SLOW, `${go}: bestmove after ${r.ms} ms`);
      assert.ok(r.lines.includes('info string no time on the clock of the side to move: searching as with 0 ms left'));
    }
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('play() and analyse() of a finished game: no move, and the result as the score', async () => {
  for (const wdl of [false, true]) {
    const e = await session(wdl ? ['UCI_ShowWDL value true'] : []);
    try {
      for (const [fen, score] of [[MATED, 'mate 0'], [STALEMATE, 'cp 0']]) {
        assert.equal(new Chess(fen).isGameOver(), true);
        for (const go of ['go btime 5000 wtime 5000', 'go depth 10']) {
          const r = await ask(e, fen, go);
          assert.equal(r.move, null, `${fen} ${go}: ${r.lines.join('\n')}`);
          assert.equal(r.score, score, `${fen} ${go}: ${r.lines.join('\n')}`);
          const shown = r.lines.find((l) => l.startsWith('info depth 0 '));
          assert.equal(shown, `info depth 0 score ${score}${wdl ? (score === 'cp 0' ? ' wdl 0 1000 0' : ' wdl 0 0 1000') : ''}`);
        }
      }
      e.send('quit');
      assert.equal((await e.waitExit()).code, 0);
    } finally {
      e.kill();
    }
  }
});
