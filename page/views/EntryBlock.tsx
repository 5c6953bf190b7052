import CardContent from '@mui/material/CardContent';
import CardHeader from '@mui/material/CardHeader';
import Divider from '@mui/material/Divider';
import List from '@mui/material/List';
import { Fragment } from 'react';
import { isPresent, type Block, type Header } from '../data/entry';
import { listOf, plainText } from './entryText';
import { SenseGroup } from './SenseGroup';

const HEADER_FIELDS: ReadonlyArray<[keyof Header, string]> = [
  ['radical', '部首:'],
  ['strokes', '笔画:'],
  ['struct', '结构:'],
  ['variant', '异体字:'],
];

function HeaderFacts({ header }: { header: Header }) {
  return (
    <>
      {HEADER_FIELDS.filter(([field]) => isPresent(header[field])).map(([field, label]) => (
        <span key={field} style={{ paddingRight: 15 }}>
          <b>{label}</b>
          {plainText(header[field])}
        </span>
      ))}
    </>
  );
}

/** One reading of a headword: its heading, then its numbered sense groups. */
export function EntryBlock({ block }: { block: Block }) {
  // The documents always carry both parts; a block missing one shows the other alone.
  const header = block.header as Header | null | undefined;
  const groups = listOf(block.content);
  return (
    <>
      {header && typeof header === 'object' && (
        <CardHeader
          avatar={<h1>{plainText(header.character)}</h1>}
          title={plainText(header.pronunciation)}
          subheader={<HeaderFacts header={header} />}
        />
      )}
      {Array.isArray(block.content) && (
        <CardContent className="entry-block-content">
          <List>
            {groups.map((group, i) => (
              <Fragment key={i}>
                <SenseGroup index={i} senses={group} />
                {i < groups.length - 1 && <Divider variant="inset" component="li" />}
              </Fragment>
            ))}
          </List>
        </CardContent>
      )}
    </>
  );
}
