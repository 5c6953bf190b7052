import Box from '@mui/material/Box';
import Container from '@mui/material/Container';
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from '../app/router';
import { searchDefinitions } from '../data/dictionary';
import { buildTermSet } from '../data/definitionTerms';
import type { DefinitionMatch } from '../data/entry';
import { DefinitionResults, NUM_PER_PAGE } from './DefinitionResults';
import { NotFoundCard } from './NotFoundCard';
import { detailAddress } from '../app/routes';
import { useSearchListener } from '../app/searchBus';
import { StandardField } from './StandardField';
import { TopBar, type BarLink } from './TopBar';

const EXPLANATION: DefinitionMatch[] = [
  { character: '说明', explain: '输入框中输入要查询的文本，用 | 隔开' },
];

const NAV_BUTTONS: ReadonlyArray<BarLink> = [
  ['首頁', '/home'],
  ['設置', '/settings'],
  ['正查', '/detail'],
  ['帮助', '/help'],
];

/**
 * Finds the headwords whose definitions contain any of the "|"-separated pieces of the field, in
 * simplified, traditional and typed form, and shows them with the matches highlighted.
 */
export function ReverseLookupPage() {
  const navigate = useNavigate();
  const input = useRef('');
  const [result, setResult] = useState<{
    matches: readonly DefinitionMatch[];
    terms: readonly string[];
    search: number;
  }>({ matches: EXPLANATION, terms: [], search: 0 });
  // Searches started so far: only the newest may show its rows (a slow answer never hides a newer
  // one), and leaving the view drops whatever is still coming.
  const searches = useRef(0);
  useEffect(
    () => () => {
      searches.current++;
    },
    [],
  );

  // Nothing on this view looks words up: a chip clicked in the drawer opens its detail view.
  useSearchListener((text) => navigate(detailAddress(text.trim())));

  // A common character matches thousands of definitions: the first page's rows are asked for
  // first and shown, and the whole result, the same rows in the same order and more, once that
  // page is painted; it then brings the page control. A failed query keeps what is shown.
  const search = () => {
    input.current = input.current.trim();
    const terms = buildTermSet(input.current);
    const search = ++searches.current;
    const current = () => search === searches.current;
    const show = (matches: readonly DefinitionMatch[]) => {
      if (current()) setResult({ matches, terms, search });
    };
    searchDefinitions(terms, NUM_PER_PAGE).then(
      (first) => {
        show(first);
        if (!current() || first.length < NUM_PER_PAGE) return;
        requestAnimationFrame(() =>
          setTimeout(() => {
            if (current()) searchDefinitions(terms).then(show, () => {});
          }),
        );
      },
      () => {},
    );
  };

  return (
    <Box sx={{ flexGrow: 1 }}>
      <TopBar links={NAV_BUTTONS} menuAtStartEdge>
        <StandardField
          label="請輸入要反查的文本"
          sx={{ flexGrow: 1 }}
          onChange={(event) => {
            input.current = event.target.value;
          }}
          onSearchClick={search}
        />
      </TopBar>
      <Container
        maxWidth={false}
        disableGutters
        sx={{ maxWidth: 650, m: 'auto', py: '30px', px: '5px' }}
      >
        {result.matches.length > 0 ? (
          <DefinitionResults datas={result.matches} terms={result.terms} search={result.search} />
        ) : (
          <NotFoundCard />
        )}
      </Container>
    </Box>
  );
}
