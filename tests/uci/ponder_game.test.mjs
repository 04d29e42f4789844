// A game as a GUI plays it with pondering on: after each move the engine ponders on the reply it
// expects; the GUI answers with ponderhit when the opponent plays that reply, or with stop and a
// new search when it plays another. Every go must end in exactly one legal bestmove.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine } from './engine.mjs';
import { checkSearch } from './output.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

function fenAfter(moves) {
  const chess = new Chess(START);
  for (const m of moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  return chess;
}

test('a pondering game: ponderhit when the expected reply comes, stop and a new go when not', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('setoption name Ponder value true');
    e.send('ucinewgame');
    const clock = 'wtime 1500 btime 1500 winc 50 binc 50';
    const moves = [];
    let hits = 0;
    let misses = 0;
    // Reads the lines of one search and checks them in the position they searched.
    const searched = async (history) => {
      const lines = await e.readUntil(/^bestmove /, 20000);
      return checkSearch(fenAfter(history).fen(), lines);
    };

    e.send(`position startpos`);
    e.send(`go ${clock}`);
    let result = await searched(moves);
    for (let ply = 0; ply < 16; ply++) {
      moves.push(result.best);
      const game = fenAfter(moves);
      if (game.isGameOver()) break;
      if (!result.ponder) {
        e.send(`position startpos moves ${moves.join(' ')}`);
        e.send(`go ${clock}`);
        result = await searched(moves);
        continue;
      }
      // Ponder on the expected reply while the opponent thinks.
      const pondered = [...moves, result.ponder];
      e.send(`position startpos moves ${pondered.join(' ')}`);
      e.send(`go ponder ${clock}`);
      await new Promise((r) => setTimeout(r, 150));
      assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'a ponder search never ends by itself here');
      // The opponent plays the expected move on every other turn, something else otherwise.
      const others = game.moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''))
        .filter((m) => m !== result.ponder);
      if (ply % 2 === 0 || others.length === 0) {
        e.send('ponderhit');
        moves.push(result.ponder);
        result = await searched(moves);
        hits++;
        if (fenAfter(moves).isGameOver()) break;  // the expected reply ended the game
      } else {
        e.send('stop');
        await searched(pondered);  // the pondering search reports, for the position it searched
        moves.push(others[ply % others.length]);
        if (fenAfter(moves).isGameOver()) break;
        e.send(`position startpos moves ${moves.join(' ')}`);
        e.send(`go ${clock}`);
        result = await searched(moves);
        misses++;
      }
      await e.expectSilence(0);
    }
    assert.ok(hits > 0 && misses > 0, `ponderhits ${hits}, misses ${misses}`);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});
