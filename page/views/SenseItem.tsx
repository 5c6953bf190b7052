import Box from '@mui/material/Box';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemText from '@mui/material/ListItemText';
import { isPresent, type Sense, type SubSense } from '../data/entry';
import { listOf, plainText } from '../data/readEntry';

function Examples({ examples }: { examples: Sense['examples'] }) {
  return (
    <List disablePadding sx={{ display: 'block' }}>
      {listOf(examples).map((example, i) => (
        <ListItem key={i} sx={{ py: 0.25 }}>
          {plainText(example)}
        </ListItem>
      ))}
    </List>
  );
}

function SubSenseItem({ sub }: { sub: SubSense }) {
  const label = isPresent(sub.type) ? `[${plainText(sub.type)}]` : '';
  return (
    <ListItem sx={{ py: 0.25, alignItems: 'flex-start' }}>
      <Box sx={{ display: 'block', minWidth: '20%' }}>
        <b>{`${label} ${plainText(sub.explain)}`}</b>
      </Box>
      <Examples examples={sub.examples} />
    </ListItem>
  );
}

/** One sense: its definition, then its examples and its sub-senses in the grey secondary text. */
export function SenseItem({ sense }: { sense: Sense }) {
  return (
    <ListItem>
      <ListItemText
        primary={
          <>
            {isPresent(sense.type) && <b>{`[${plainText(sense.type)}] `}</b>}
            {plainText(sense.explain)}
          </>
        }
        secondary={
          <>
            <Examples examples={sense.examples} />
            <List disablePadding sx={{ display: 'block' }}>
              {listOf(sense.subcontent).map((sub, i) => (
                <SubSenseItem key={i} sub={sub} />
              ))}
            </List>
          </>
        }
        slotProps={{ secondary: { component: 'div' } }}
      />
    </ListItem>
  );
}
